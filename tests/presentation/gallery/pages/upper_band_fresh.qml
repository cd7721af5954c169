// A clean installation: the companion actions and first imports in the bar, the welcome card below.
import Nimbral

UpperBandPage {}
