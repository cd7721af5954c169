// A remembered source restoring: the card holds its buttons back and shows the restoring panel.
import Nimbral

UpperBandPage {}
