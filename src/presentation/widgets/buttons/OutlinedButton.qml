import Nimbral

ThemeButton {
    readonly property bool styledPushButton: true

    kind: ButtonKind.Outlined
}
