import QtQuick
import Nimbral

// The movies catalogue of the workspace.
CatalogPane {}
