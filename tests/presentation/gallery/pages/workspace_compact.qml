import Nimbral

// Live TV in a compact window.
WorkspacePage {}
