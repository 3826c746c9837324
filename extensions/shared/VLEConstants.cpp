#include "extensions/shared/VLEConstants.h"

// Fixed once from the brand's application identifier (extensions/shared/CMakeLists.txt).
const char VLShareExtensionErrorDomain[] = PELLORAN_FIRST_BRAND_APP_ID ".share-extension";
