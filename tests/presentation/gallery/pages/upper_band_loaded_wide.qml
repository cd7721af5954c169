// The same source in a wider window.
import Nimbral

UpperBandPage {}
