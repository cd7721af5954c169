// A loaded saved source on Live TV at the default window width: the strip overflows.
import Nimbral

UpperBandPage {}
