import Nimbral

// A clean installation: the welcome slot in place of the row.
WorkspacePage {}
