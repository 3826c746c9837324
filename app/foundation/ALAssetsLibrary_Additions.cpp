/*
 * Saves pictures to the photo library and the application's album, finds assets by URL and copies
 * an asset's bytes to a file. saveImage writes to the saved-photos album and hands the new URL to
 * startAttempt, which walks the albums and starts an add for each one of the right name.
 * finishIfDone, called at the end of the walk and after each add, either signals the caller's
 * semaphore through SaveState or starts another attempt. The retry counter is shared by all saves.
 * The lookup and copying functions use none of this state.
 */
#include "app/foundation/ALAssetsLibrary_Additions.h"

#include <mutex>
#include <vector>

#include "app/core/VLLocalFileName.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/Strings.h"

namespace {

std::mutex gAlbumNameMutex;
std::function<std::string()> gAlbumNameSource;

// The save in progress; touched only on the library's delivery thread.
long gSaveAttemptsCounter = 0;
std::string gCurentAssetURL;

/// One save's outcome: the semaphore is signalled once, whatever happens after.
struct SaveState {
    std::shared_ptr<pf::DispatchSemaphore> semaphore;
    bool signalled = false;
    // More than one path can end a save, for instance a failed walk while adds are still running;
    // the flag keeps a second signal from releasing a later wait on the same semaphore.
    void finish() {
        if (signalled) return;
        signalled = true;
        if (semaphore) semaphore->signal();
    }
};

/// One attempt: the album adds it started and whether any failed.
struct Attempt {
    std::shared_ptr<SaveState> save;
    pf::URLPtr assetURL;
    long pendingAdds = 0;
    bool enumerationDone = false;
    bool anyFailed = false;
};

void startAttempt(const pf::AssetsLibraryPtr& library, const pf::URLPtr& assetURL,
                  const std::shared_ptr<SaveState>& save);

void finishIfDone(const pf::AssetsLibraryPtr& library, const std::shared_ptr<Attempt>& attempt) {
    // Both tests are needed: the adds may end before the walk does, and the walk may end while
    // adds still run. When no album has the name, nothing was started and nothing failed, so the
    // save ends here without an album.
    if (!attempt->enumerationDone || attempt->pendingAdds > 0) return;
    if (!attempt->anyFailed) {
        attempt->save->finish();
        return;
    }
    // The counter holds retries, not attempts. Starting from 0 with a limit of 2, failures at
    // counts 0 and 1 each start another attempt and a failure at count 2 ends the save, after
    // three attempts.
    if (gSaveAttemptsCounter >= kVLAlbumAddMaxRetries) {
        // Given up: the picture stays in the saved-photos album only.
        gSaveAttemptsCounter = 0;
        attempt->save->finish();
        return;
    }
    ++gSaveAttemptsCounter;
    startAttempt(library, attempt->assetURL, attempt->save);
}

void addToGroup(const pf::AssetsLibraryPtr& library, const pf::AssetsGroupPtr& group,
                const std::shared_ptr<Attempt>& attempt) {
    library->assetForURL(
        attempt->assetURL,
        [library, group, attempt](const pf::AssetPtr& asset) {
            if (!group->addAsset(asset)) attempt->anyFailed = true;
            --attempt->pendingAdds;
            finishIfDone(library, attempt);
        },
        [library, attempt](const pf::ErrorPtr& error) {
            VLFileLog(VLLogLevelDebug, VLLogContextSys, "Retrieving asset from Camera Roll failed with error: %@",
                      error);
            --attempt->pendingAdds;
            finishIfDone(library, attempt);
        });
}

void startAttempt(const pf::AssetsLibraryPtr& library, const pf::URLPtr& assetURL,
                  const std::shared_ptr<SaveState>& save) {
    auto attempt = std::make_shared<Attempt>();
    attempt->save = save;
    attempt->assetURL = assetURL;
    // Read once per attempt, so one walk compares against one name; a retry asks again.
    const std::string album = VLMediaApplicationAlbumName();
    library->enumerateGroupsWithTypes(
        pf::AssetsGroupAlbum,
        [library, attempt, album](const pf::AssetsGroupPtr& group, bool*) {
            if (!group) {
                attempt->enumerationDone = true;
                finishIfDone(library, attempt);
                return;
            }
            // Every album of that name gets the picture; the walk goes on.
            if (group->name() != album) return;
            // Counted before the add starts, since its callback lowers the count and may end the
            // attempt.
            ++attempt->pendingAdds;
            addToGroup(library, group, attempt);
        },
        [save](const pf::ErrorPtr& error) {
            VLFileLog(VLLogLevelDebug, VLLogContextSys, "Enumeration over groups failed with error: %@", error);
            // A failed walk is not retried, but it still signals so that a waiting caller can go
            // on.
            save->finish();
        });
}

}  // namespace

std::string VLMediaApplicationAlbumName() {
    std::function<std::string()> source;
    {
        std::lock_guard lock(gAlbumNameMutex);
        // Copied under the lock and called outside it, so a source that itself sets a new source
        // does not deadlock on the mutex.
        source = gAlbumNameSource;
    }
    return source ? source() : "Halvorn Media Application";
}

void VLSetMediaApplicationAlbumNameSource(std::function<std::string()> source) {
    std::lock_guard lock(gAlbumNameMutex);
    gAlbumNameSource = std::move(source);
}

long VLSaveAttemptsCounter() {
    return gSaveAttemptsCounter;
}

void saveImage(const pf::AssetsLibraryPtr& library, const pf::ImagePtr& image,
               const std::shared_ptr<pf::DispatchSemaphore>& semaphore) {
    auto save = std::make_shared<SaveState>();
    save->semaphore = semaphore;
    const pf::ImageOrientation orientation = image ? image->imageOrientation() : pf::ImageOrientation::Up;
    library->writeImageToSavedPhotosAlbum(
        image, orientation, [library, save](const pf::URLPtr& assetURL, const pf::ErrorPtr& error) {
            if (error || !assetURL) {
                VLFileLog(VLLogLevelDebug, VLLogContextSys, "Saving to camera roll failed with error: %@", error);
                save->finish();
                return;
            }
            // A new URL means a new save, which gets its full number of retries whatever the
            // previous one used up.
            if (assetURL->absoluteString() != gCurentAssetURL) {
                gSaveAttemptsCounter = 0;
                gCurentAssetURL = assetURL->absoluteString();
            }
            startAttempt(library, assetURL, save);
        });
}

void addAssetURLToGroup(const pf::AssetsLibraryPtr& library, const pf::URLPtr& assetURL,
                        const std::shared_ptr<pf::DispatchSemaphore>& semaphore) {
    auto save = std::make_shared<SaveState>();
    save->semaphore = semaphore;
    startAttempt(library, assetURL, save);
}

void addAssetWithURLToGroup(const pf::AssetsLibraryPtr& library, const pf::URLPtr& assetURL,
                            const pf::AssetsGroupPtr& group, const std::shared_ptr<pf::DispatchSemaphore>& semaphore) {
    auto attempt = std::make_shared<Attempt>();
    attempt->save = std::make_shared<SaveState>();
    attempt->save->semaphore = semaphore;
    attempt->assetURL = assetURL;
    // There is no walk here: marking it done with one add pending lets the single callback of
    // addToGroup pass the test in finishIfDone.
    attempt->enumerationDone = true;
    attempt->pendingAdds = 1;
    addToGroup(library, group, attempt);
}

// ---- Lookup

namespace {

bool sameURL(const pf::AssetPtr& asset, const pf::URLPtr& url) {
    // Compares the text, as equal URLs may be separate objects. A null asset gives false, but url
    // itself must not be null.
    return asset && asset->assetURL() && asset->assetURL()->absoluteString() == url->absoluteString();
}

pf::ErrorPtr notFoundError() {
    return pf::Error::withDescription(pf::kAssetsLibraryErrorDomain, pf::AssetsLibraryDataUnavailableError,
                                      "The asset was not found");
}

}  // namespace

// Tries three ways in turn: the library's direct lookup, the asset at probableIndex in the
// saved-photos album, and a walk through that album. answer and fail share one flag, so the caller
// hears at most once, and the not-found report at the end of the walk is ignored after a hit. A
// null URL calls failure with a null error.
void fetchAssetWithURL(const pf::AssetsLibraryPtr&, const pf::URLPtr& url, long probableIndex,
                       std::function<void(const pf::AssetPtr&)> result,
                       std::function<void(const pf::ErrorPtr&)> failure) {
    if (!url) {
        if (failure) failure(nullptr);
        return;
    }
    // A library of its own, held by the handlers until the last one ends.
    auto lookup = pf::AssetsLibrary::create();
    struct State {
        bool answered = false;
    };
    auto state = std::make_shared<State>();
    auto answer = [state, result](const pf::AssetPtr& asset) {
        if (state->answered) return;
        state->answered = true;
        if (result) result(asset);
    };
    auto fail = [state, failure](const pf::ErrorPtr& error) {
        if (state->answered) return;
        state->answered = true;
        if (failure) failure(error);
    };
    lookup->assetForURL(
        url,
        [lookup, url, probableIndex, answer, fail](const pf::AssetPtr& asset) {
            if (asset) {
                answer(asset);
                return;
            }
            lookup->enumerateGroupsWithTypes(
                pf::AssetsGroupSavedPhotos,
                [lookup, url, probableIndex, answer, fail](const pf::AssetsGroupPtr& group, bool*) {
                    // The end of the walk: whoever was not answered learns it was not found.
                    if (!group) {
                        fail(notFoundError());
                        return;
                    }
                    // The sign is tested before the cast, which would turn -1 into a huge index.
                    // In an album of 10 assets, 0 to 9 go on; another index leaves the group, full
                    // walk included.
                    if (probableIndex < 0 || static_cast<std::size_t>(probableIndex) >= group->numberOfAssets()) return;
                    bool hit = false;
                    group->enumerateAssetsAtIndexes({static_cast<std::size_t>(probableIndex)}, true,
                                                    [&](const pf::AssetPtr& a, std::size_t, bool*) {
                                                        if (sameURL(a, url)) hit = true, answer(a);
                                                    });
                    if (hit) return;
                    group->enumerateAssetsUsingBlock([&](const pf::AssetPtr& a, std::size_t, bool* stop) {
                        if (!sameURL(a, url)) return;
                        *stop = true;
                        answer(a);
                    });
                },
                fail);
        },
        fail);
}

// ---- Representations

std::string fileName(const pf::AssetRepresentation& representation) {
    if (auto name = representation.filename()) return *name;
    auto url = representation.url();
    std::string query = url ? url->query().value_or("") : "";
    // Without a stored name one is built from the URL's query: "id=AB12&ext=JPG" becomes
    // "IMG_AB12.JPG". No URL or no query gives an empty name.
    query = pf::stringByReplacingOccurrencesOfString(query, "id=", "IMG_");
    return pf::stringByReplacingOccurrencesOfString(query, "&ext=", ".");
}

bool writeToPath(pf::AssetRepresentation& representation, const std::string& path) {
    auto manager = pf::FileManager::defaultManager();
    // An existing file is removed before the copy starts, so the old content is not kept when the
    // copy fails.
    if (manager->fileExistsAtPath(path)) (void)manager->removeItemAtPath(path);
    if (!manager->createFileAtPath(path, pf::Data{}, {})) return false;
    auto file = pf::FileHandle::fileHandleForWritingAtPath(path);
    if (!file) {
        (void)manager->removeItemAtPath(path);
        return false;
    }
    const long long size = representation.size();
    std::vector<std::uint8_t> buffer(kVLAssetCopyChunkSize, 0);
    long long offset = 0;
    bool ok = true;
    for (;;) {
        pf::ErrorPtr error;
        // A read of 0 bytes ends the loop, and offset alone decides the result. With size 10 and
        // chunks of 4, reads of 4, 4 and 2 bring offset to 10 and the next 0 means success; a 0 at
        // offset 8 means failure.
        const std::size_t n = representation.getBytes(buffer.data(), offset, buffer.size(), &error);
        if (n == 0) {
            // Nothing before the end is a failed read, not the end of the asset.
            ok = offset >= size;
            break;
        }
        if (!file->writeData(pf::Data(buffer.begin(), buffer.begin() + static_cast<long>(n)))) {
            ok = false;
            break;
        }
        offset += static_cast<long long>(n);
    }
    // Closing can report a write error that the earlier writes did not, so it counts toward the
    // result.
    if (!file->closeFile()) ok = false;
    file.reset();
    if (!ok) (void)manager->removeItemAtPath(path);
    return ok;
}

std::string temporaryFilePath(const pf::AssetRepresentation& representation) {
    // Joined without a separator, so the directory text has to end in a slash.
    return pf::Home::temporaryDirectory() + VLLocalFileNameForURLText(fileName(representation));
}

long sizeCompare(const pf::AssetRepresentation& representation, const pf::AssetRepresentation& other) {
    // Compared rather than subtracted, as the difference of two long long sizes need not fit in a
    // long. Sizes 5 and 9 give -1.
    const long long a = representation.size(), b = other.size();
    return a < b ? -1 : (a > b ? 1 : 0);
}
