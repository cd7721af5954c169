import Nimbral

// Theater on live TV: the stage spans the width.
WorkspacePage {}
