// A remembered library whose files cannot be read: the welcome card names the cause and offers Retry.
import Nimbral

UpperBandPage {}
