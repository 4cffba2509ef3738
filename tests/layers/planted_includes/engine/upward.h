#pragma once
// The include check's own test: engine/ may not see the document above it.
#include "document/kravona_doc.h"
