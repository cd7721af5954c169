import Nimbral

// Live TV with a playlist: sidebar, channel list and stage.
WorkspacePage {}
