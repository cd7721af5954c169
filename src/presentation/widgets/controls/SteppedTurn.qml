import QtQuick

// Turns `target` in eighths a few times a second while running, in place of a smooth turn: each step redraws
// the whole window, and under a software renderer a smooth turn takes the cores of the work it stands for.
Timer {
    required property Item target

    objectName: "stepped_turn"
    interval: 125
    repeat: true
    onTriggered: target.rotation = (target.rotation + 45) % 360
}
