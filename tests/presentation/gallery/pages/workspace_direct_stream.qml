import Nimbral

// A direct stream without a playlist: the stage alone under the upper band.
WorkspacePage {}
