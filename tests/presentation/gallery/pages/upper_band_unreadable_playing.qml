// The same over a channel still playing: the welcome card is not on screen, so a banner names the cause.
import Nimbral

UpperBandPage {}
