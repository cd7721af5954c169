// A first import running: the loading banner and the card with the full stepper.
import Nimbral

UpperBandPage {}
