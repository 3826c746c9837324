#pragma once

// The share extension's start: upload bodies an earlier process left behind
// (it was ended mid-upload, or during a build) are removed, and their
// entries in the shared list of temporary files with them. Only files under
// the uploads' own TEMP folder are touched, never a shared file.

#include <string>

/// Under the process's temporary folder; `storage` replaces it (tests). The number of files removed.
int VLEShareExtensionRemoveLeftUploadBodies(const std::string& storage = {});
