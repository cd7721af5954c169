import QtQuick
import Nimbral

// An indeterminate ring: three quarters of a circle in the accent colour, turning.
Canvas {
    id: ring

    property real lineWidth: 2

    implicitWidth: 13
    implicitHeight: 13
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = Theme.accent
        ctx.lineWidth = ring.lineWidth
        ctx.lineCap = "round"
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, Math.min(width, height) / 2 - ring.lineWidth, 0, Math.PI * 1.5)
        ctx.stroke()
    }
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    SteppedTurn {
        target: ring
        running: ring.visible && !Display.reduceMotion
    }
}
