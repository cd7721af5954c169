// A loaded saved source on Movies at the default window width while a channel plays: the now-playing chip
// narrows the strip, which fades where it continues.
import Nimbral

UpperBandPage {}
