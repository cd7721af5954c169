import Nimbral

// A glyph-only button; not a push button for the harness's press-by-key.
ThemeButton {
    kind: ButtonKind.Icon
    glyphSize: 24
}
