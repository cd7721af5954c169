// A loaded saved source: tabs, status chip, now-playing chip, the error and partial banners, the sources menu.
import Nimbral

UpperBandPage {}
