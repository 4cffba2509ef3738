// Placeholder until the X11 driving lands: says plainly that it cannot drive.
#include "engine/kravona_doc.h"

void CKravonaDoc::ExternalClientDriver() { Host().MessageBox("Driving another program's window is not available yet."); }
