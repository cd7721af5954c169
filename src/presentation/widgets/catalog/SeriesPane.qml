import QtQuick
import Nimbral

// The series catalogue of the workspace.
CatalogPane {}
