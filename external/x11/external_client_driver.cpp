#include "engine/kravona_doc.h"
#include "external/client_driver.h"
#include "external/x11/x11_client_backend.h"

void CKravonaDoc::ExternalClientDriver() { DriveExternalClient(*this, OpenX11ClientBackend); }
