/*
 * Builds two small apps, a photo browser and a file browser, out of list screens that push detail
 * screens onto a navigation controller. Each list rebuilds its rows from the library or the disk
 * when it appears, and a tapped row runs the closure stored with it. File screens work on paths in
 * the provider's storage folder and ask the provider to fetch, send or give up a file. Those calls
 * run on a thread of their own, and their results return to the main run loop before any view is
 * touched. Closures kept by rows, buttons and pending calls hold their controller weakly, so
 * leaving a screen can free it.
 */
#include "platform/ui/internal/HomeApps.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/system/ExtensionHost.h"
#include "platform/system/FileProviderExtension.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InstalledExtensions.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace pf::internal {

namespace {

// Where each screen's content starts. It is also taken off the height, so that the content still
// ends within the screen.
constexpr double kAppTopInset = 64;
/// How long Files waits for the file provider to fetch a file (a large one over a slow way).
constexpr double kFileProviderFetchBound = 600;
/// The bytes "Edit" adds to a file that is no text.
constexpr char kAppendedBytes[] = "\nEdited in Files\n";

// A row with a null `action` is only a message, such as "No Photos": tapping it deselects it and
// does nothing more.
struct ListRow {
    std::string title;
    std::string detail;
    std::function<void()> action;
};

/// A plain list under a bar: a row a line, a tap runs its action. Its rows come anew at each appearance.
class AppListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    // The class name is passed in because it need not match the C++ type: the folder screens
    // report the same name as the first screen of Files.
    AppListViewController(std::string title, std::string className) : className_(std::move(className)) {
        setTitle(std::move(title));
    }
    std::string className() const override { return className_; }

    void loadView() override {
        const Rect bounds = Screen::mainScreen()->bounds();
        auto view = std::make_shared<View>(bounds);
        view->setBackgroundColor(Color::whiteColor());
        // Under the bar, which lies over the top of the screen.
        auto table = TableView::create(Rect(0, kAppTopInset, bounds.width(), bounds.height() - kAppTopInset));
        table->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
        // `self` needs an owning `shared_ptr`, so this wiring is done here and not in the
        // constructor.
        auto me = self<AppListViewController>();
        table->setDataSource(std::static_pointer_cast<TableViewDataSource>(me));
        table->setDelegate(std::static_pointer_cast<TableViewDelegate>(me));
        view->addSubview(table);
        table_ = table;
        setView(view);
    }
    // Returning from a pushed screen comes through here too, so a file that was fetched or removed
    // there shows its new state.
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        reload();
    }
    // `rows_` is replaced before the table is told, since the table answers the reload by asking
    // for counts and cells from it. Before `loadView` there is no table, and only the rows change.
    void reload() {
        rows_ = makeRows();
        if (table_) table_->reloadData();
    }

    long numberOfRowsInSection(const std::shared_ptr<TableView>&, long) override {
        return static_cast<long>(rows_.size());
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<TableView>& table,
                                                         const IndexPath& path) override {
        // A reused cell still holds its former row, so both texts are set again below, even when
        // the detail is empty.
        auto cell = table->dequeueReusableCellWithIdentifier("Row");
        if (!cell) cell = TableViewCell::create(TableViewCellStyle::Subtitle, "Row");
        const ListRow& row = rows_.at(static_cast<std::size_t>(path.row));
        cell->textLabel()->setText(row.title);
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText(row.detail);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void didSelectRowAtIndexPath(const std::shared_ptr<TableView>& table, const IndexPath& path) override {
        table->deselectRowAtIndexPath(path, true);
        // The path comes from what the table shows and is checked against the current rows before
        // it is used as an index.
        if (static_cast<std::size_t>(path.row) >= rows_.size()) return;
        // A copy: the action may reload the rows.
        const auto action = rows_[static_cast<std::size_t>(path.row)].action;
        if (action) action();
    }

protected:
    // Called at each reload. The closures returned are kept in `rows_`, so they must capture the
    // controller weakly: a strong pointer would make it own itself.
    virtual std::vector<ListRow> makeRows() = 0;
    // Does nothing when the screen is not inside a navigation controller.
    void push(std::shared_ptr<ViewController> next) {
        if (auto navigation = navigationController()) navigation->pushViewController(std::move(next), true);
    }

private:
    std::string className_;
    std::shared_ptr<TableView> table_;
    std::vector<ListRow> rows_;
};

// ---- Photos

/// One photo, drawn whole, and Share.
class PhotoViewController final : public ViewController {
public:
    // `asset` must not be null. A photo without a file still gets a screen, titled "Photo", with
    // no picture in it.
    explicit PhotoViewController(AssetPtr asset) : asset_(std::move(asset)) {
        const auto path = asset_->filePath();
        setTitle(path ? std::filesystem::path(*path).filename().string() : std::string("Photo"));
    }
    std::string className() const override { return "PhotoViewController"; }

    void loadView() override {
        const Rect bounds = Screen::mainScreen()->bounds();
        auto view = std::make_shared<View>(bounds);
        view->setBackgroundColor(Color::whiteColor());
        auto picture =
            std::make_shared<ImageView>(Rect(0, kAppTopInset, bounds.width(), bounds.height() - kAppTopInset));
        picture->setContentMode(ContentMode::ScaleAspectFit);
        const auto path = asset_->filePath();
        if (path) picture->setImage(Image::imageWithContentsOfFile(*path));
        view->addSubview(picture);
        // The controller's navigation item holds the button and the button holds this closure, so
        // a strong pointer would form a cycle.
        std::weak_ptr<PhotoViewController> weak = self<PhotoViewController>();
        navigationItem()->setRightBarButtonItem(
            std::make_shared<BarButtonItem>("Share", BarButtonItemStyle::Plain, [weak] {
                if (auto me = weak.lock()) me->share();
            }));
        setView(view);
    }

private:
    void share() {
        // Shares the file by its URL and not the decoded picture, so without a path there is
        // nothing to offer.
        const auto path = asset_->filePath();
        if (!path) return;
        auto sheet = ActivityViewController::create(Array{Value(URL::fileURLWithPath(*path))});
        presentViewController(sheet, true);
    }
    AssetPtr asset_;
};

class PhotosViewController final : public AppListViewController {
public:
    PhotosViewController() : AppListViewController("Photos", "PhotosViewController") {}

protected:
    std::vector<ListRow> makeRows() override {
        std::vector<ListRow> rows;
        std::weak_ptr<PhotosViewController> weak = self<PhotosViewController>();
        for (const AssetPtr& asset : AssetsLibrary::savedPhotosGroup()->assets()) {
            const auto path = asset->filePath();
            // Only the ones the phone holds: a photo made in memory has no file to share.
            if (!path || asset->type() != kAssetTypePhoto) continue;
            // The asset is captured strongly, so the row opens the photo it was made for even if
            // the library's list changes in the meantime.
            rows.push_back({std::filesystem::path(*path).filename().string(), "", [weak, asset] {
                                if (auto me = weak.lock()) me->push(std::make_shared<PhotoViewController>(asset));
                            }});
        }
        if (rows.empty()) rows.push_back({"No Photos", "", nullptr});
        return rows;
    }
};

// ---- Files

/// The file provider's storage folder, as the installed provider (or else the document provider) names it.
std::string providerStorage() {
    // The order decides: the file provider's folder wins, and the document provider's is used only
    // when the first is not installed or names no folder.
    for (const char* point : {kExtensionPointFileProvider, kExtensionPointDocumentProvider})
        if (auto extension = InstalledExtensions::find(point); extension && !extension->storagePath.empty())
            return extension->storagePath;
    return {};
}

// Gives the name of the file a placeholder stands for, or an empty string for any other name:
// ".report.pdf.placeholder" gives "report.pdf".
std::string placeholderNameOf(const std::string& name) {
    static constexpr char kSuffix[] = ".placeholder";
    const std::size_t suffix = sizeof kSuffix - 1;
    // The suffix has 12 characters, so a name of 13 or fewer has nothing between the leading dot
    // and the suffix. The length test also keeps the subtraction from wrapping.
    if (name.size() <= suffix + 1 || name[0] != '.' || name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return {};
    return name.substr(1, name.size() - suffix - 1);
}

/// What the file's bytes are: a picture when they decode as one, text when they read as UTF-8 text.
bool looksLikeText(const std::string& bytes) {
    // An empty file passes as text, because no byte speaks against it.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // A zero byte or a control character other than newline, carriage return and tab marks the
        // file as binary.
        if (c == 0 || (c < 0x20 && c != '\n' && c != '\r' && c != '\t')) return false;
        if (c < 0x80) continue;
        // The lead byte tells how many bytes follow: 0xC3 in "é" (C3 A9) gives 1, and A9 then has
        // to match the 10xxxxxx pattern. A byte that can't start a character gives -1.
        const int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // Refuses a character cut off by the end of the data: with 0xE2 as the second-last byte, 2
        // bytes remain and 3 are needed.
        if (extra < 0 || bytes.size() - i <= static_cast<std::size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        // Steps over the bytes just checked; the loop's own increment then passes the lead byte.
        i += static_cast<std::size_t>(extra);
    }
    return true;
}

// A file that can't be opened gives an empty string. Binary mode keeps the length equal to the
// file's size, which the status line shows.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A call to the installed file provider, off the main thread; `done` gets the error (none on success) on it.
void callFileProvider(const std::string& call, const std::string& path, double bound,
                      std::function<void(const ErrorPtr&)> done) {
    // Without a provider `done` runs at once, inside this call, and otherwise on a later turn.
    // Callers therefore set their progress text before calling, or it would overwrite the error.
    const auto provider = InstalledExtensions::find(kExtensionPointFileProvider);
    if (!provider || !provider->host) {
        done(Error::create("Files", 1,
                           {{kLocalizedDescriptionKey, Value(std::string("No file provider is installed"))}}));
        return;
    }
    // The host call may block for as long as `bound`, so it gets a thread of its own. Everything
    // is captured by value because the caller has returned by then.
    std::thread([host = provider->host, call, path, bound, done = std::move(done)] {
        const ExtensionHost::Reply reply = host->call(call, Dictionary{{"url", Value(path)}}, bound);
        // Hands the result to the main run loop, since the callbacks change views.
        RunLoop::main().perform([done, error = reply.error] { done(error); });
    }).detach();
}

// Null gives an empty string. An error without a description is named by its domain and code, as
// in "Files 1".
std::string describe(const ErrorPtr& error) {
    if (!error) return {};
    const std::string text = error->localizedDescription();
    return text.empty() ? error->domain() + " " + std::to_string(error->code()) : text;
}

/// One file of the provider's: fetched through it, shown, edited and saved back, or its download removed.
class FileViewController final : public ViewController {
public:
    explicit FileViewController(std::string path) : path_(std::move(path)) {
        setTitle(std::filesystem::path(path_).filename().string());
    }
    std::string className() const override { return "FileViewController"; }

    void loadView() override {
        const Rect bounds = Screen::mainScreen()->bounds();
        auto view = std::make_shared<View>(bounds);
        view->setBackgroundColor(Color::whiteColor());
        std::weak_ptr<FileViewController> weak = self<FileViewController>();
        navigationItem()->setRightBarButtonItems(
            {std::make_shared<BarButtonItem>("Edit", BarButtonItemStyle::Plain,
                                             [weak] {
                                                 if (auto me = weak.lock()) me->edit();
                                             }),
             std::make_shared<BarButtonItem>("Remove Download", BarButtonItemStyle::Plain, [weak] {
                 if (auto me = weak.lock()) me->evict();
             })});
        status_ = std::make_shared<Label>(Rect(16, kAppTopInset + 4, bounds.width() - 32, 40));
        status_->setNumberOfLines(2);
        view->addSubview(status_);
        // The content starts at 64 + 48 = 112, below the status label, and 64 + 56 = 120 is taken
        // off the height, which leaves 8 points free at the bottom.
        const Rect content(16, kAppTopInset + 48, bounds.width() - 32, bounds.height() - kAppTopInset - 56);
        text_ = TextView::create(content);
        text_->setEditable(false);
        // The text and the picture share one rectangle. Both stay hidden until `show` knows which
        // of them fits the file.
        text_->setHidden(true);
        view->addSubview(text_);
        picture_ = std::make_shared<ImageView>(content);
        picture_->setContentMode(ContentMode::ScaleAspectFit);
        picture_->setHidden(true);
        view->addSubview(picture_);
        setView(view);
        // Has to come last: with no provider installed the callback runs immediately and uses the
        // label, the text view and the picture.
        open();
    }

private:
    void say(const std::string& text) {
        if (status_) status_->setText(text);
    }
    /// Asks the provider for the file (it fetches it when it is not here), then shows it.
    void open() {
        say("Opening…");
        std::weak_ptr<FileViewController> weak = self<FileViewController>();
        // A fetch may take up to 600 seconds. If the screen has gone by then, the weak pointer is
        // empty and the answer is dropped.
        callFileProvider("startProvidingItem", path_, kFileProviderFetchBound, [weak](const ErrorPtr& error) {
            auto me = weak.lock();
            if (!me) return;
            if (error) {
                me->text_->setHidden(true);
                me->picture_->setHidden(true);
                me->say("Can't open the file: " + describe(error));
                return;
            }
            me->show();
        });
    }
    // Reads everything anew from the disk, so it serves both after a fetch and after a save.
    void show() {
        std::error_code error;
        // The provider answering without an error is not taken as proof that the file is there.
        if (!std::filesystem::is_regular_file(path_, error)) {
            say("The file is not here");
            return;
        }
        const std::string bytes = readWhole(path_);
        const std::string name = std::filesystem::path(path_).filename().string();
        say(name + ", " + std::to_string(bytes.size()) + " bytes");
        // A picture is tried first, and the bytes are judged as text only when that fails. A file
        // that is neither shows just its name and size.
        auto image = Image::imageWithContentsOfFile(path_);
        picture_->setHidden(!image);
        picture_->setImage(image);
        isText_ = !image && looksLikeText(bytes);
        text_->setHidden(!isText_);
        // Cleared for anything but text, so the hidden view doesn't keep the former content.
        text_->setText(isText_ ? bytes : std::string());
    }
    // Works on the local copy, so a file that was never fetched or whose download was removed is
    // refused here.
    void edit() {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path_, error)) {
            say("Open the file before editing it");
            return;
        }
        std::weak_ptr<FileViewController> weak = self<FileViewController>();
        auto alert = AlertController::alertControllerWithTitle(
            "Edit", isText_ ? "Text to add at the end" : "A few bytes are added at the end",
            AlertControllerStyle::Alert);
        if (isText_) alert->addTextFieldWithConfigurationHandler([](const std::shared_ptr<TextField>&) {});
        // The alert owns its actions, so the "Save" closure would keep the alert alive if it held
        // it strongly.
        std::weak_ptr<AlertController> weakAlert = alert;
        alert->addAction(AlertAction::actionWithTitle("Cancel", AlertActionStyle::Cancel));
        alert->addAction(AlertAction::actionWithTitle("Save", AlertActionStyle::Default, [weak, weakAlert](auto) {
            auto me = weak.lock();
            auto shown = weakAlert.lock();
            if (!me) return;
            // Used when the file is no text or the text field can't be reached. A field left empty
            // gives an empty string, so nothing is appended, but the save still runs.
            std::string added = kAppendedBytes;
            if (me->isText_ && shown && !shown->textFields().empty()) added = shown->textFields().front()->text();
            me->save(added);
        }));
        presentViewController(alert, true);
    }
    /// Writes the change and tells the provider, which sends it to the device.
    void save(const std::string& added) {
        {
            // Append mode keeps the existing bytes. The inner block closes the stream before
            // `show` reads the file and before the provider is told of the change.
            std::ofstream out(path_, std::ios::binary | std::ios::app);
            out << added;
            // Flushing here brings out a failed write, such as on a full disk, while it can still
            // stop the provider from being told.
            if (!out.flush()) {
                say("Can't save the file");
                return;
            }
        }
        // `show` writes the name and size into the status label, so "Saving…" has to be set after
        // it.
        show();
        say("Saving…");
        std::weak_ptr<FileViewController> weak = self<FileViewController>();
        // The local file is already changed at this point. An error is only reported and the added
        // bytes stay in place.
        callFileProvider("itemChanged", path_, kFileProviderFetchBound, [weak](const ErrorPtr& error) {
            auto me = weak.lock();
            if (!me) return;
            const std::string name = std::filesystem::path(me->path_).filename().string();
            me->say(error ? "Can't save " + name + ": " + describe(error) : "Saved " + name);
        });
    }
    /// The provider gives the file up and leaves a placeholder; opening it again fetches it anew.
    void evict() {
        say("Removing the download…");
        std::weak_ptr<FileViewController> weak = self<FileViewController>();
        callFileProvider("stopProvidingItem", path_, kFileProviderFetchBound, [weak](const ErrorPtr& error) {
            auto me = weak.lock();
            if (!me) return;
            if (error) {
                me->say("Can't remove the download: " + describe(error));
                return;
            }
            std::error_code gone;
            // Success alone doesn't mean that the file is gone, so the disk is asked. A kept file
            // leaves the view as it is, since its content is still valid.
            if (std::filesystem::exists(me->path_, gone)) {
                // The provider keeps a file whose change has not reached the device yet.
                me->say("Kept on the phone: a change is still to be sent to the device");
                return;
            }
            me->text_->setHidden(true);
            me->picture_->setHidden(true);
            me->say("Not downloaded");
        });
    }

    std::string path_;
    // Set by `show` and read by `edit`, which offers a text field only for text.
    bool isText_ = false;
    std::shared_ptr<Label> status_;
    std::shared_ptr<TextView> text_;
    std::shared_ptr<ImageView> picture_;
};

/// A folder of the provider's storage: its folders and files, downloaded or not.
class FilesFolderViewController final : public AppListViewController, public DocumentPickerDelegate {
public:
    FilesFolderViewController(std::string folder, std::string title)
        : AppListViewController(std::move(title), "FilesViewController"), folder_(std::move(folder)) {}

    void loadView() override {
        // The base builds the table and the view; only the button is added here.
        AppListViewController::loadView();
        std::weak_ptr<FilesFolderViewController> weak = self<FilesFolderViewController>();
        navigationItem()->setRightBarButtonItem(
            std::make_shared<BarButtonItem>("Browse", BarButtonItemStyle::Plain, [weak] {
                if (auto me = weak.lock()) me->browse();
            }));
    }

    // The picked file may lie outside the folder on show, so its full path is used and not
    // `folder_`.
    void didPickDocumentAtURL(const std::shared_ptr<DocumentPickerViewController>&, const URLPtr& url) override {
        if (url) push(std::make_shared<FileViewController>(url->path()));
    }

protected:
    std::vector<ListRow> makeRows() override {
        std::vector<std::string> folders, files, absent;
        std::error_code error;
        // With the error code, a folder that can't be opened yields no entries and ends in the "No
        // files yet" row instead of an exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory(error)) {
                if (name != "TEMP" && name[0] != '.') folders.push_back(name);
            } else if (const std::string item = placeholderNameOf(name); !item.empty()) {
                // Tested before the check for a leading dot, because placeholder names start with
                // a dot too and would otherwise be dropped as hidden.
                absent.push_back(item);
            } else if (name[0] != '.') {
                files.push_back(name);
            }
        }
        std::sort(folders.begin(), folders.end());
        std::sort(files.begin(), files.end());
        // When both the file and its placeholder exist, the file wins, so the name is listed once,
        // as "Downloaded".
        std::erase_if(absent, [&](const std::string& name) {
            return std::find(files.begin(), files.end(), name) != files.end();
        });
        std::sort(absent.begin(), absent.end());
        std::weak_ptr<FilesFolderViewController> weak = self<FilesFolderViewController>();
        std::vector<ListRow> rows;
        for (const auto& name : folders)
            rows.push_back({name, "Folder", [weak, name] {
                                if (auto me = weak.lock())
                                    me->push(
                                        std::make_shared<FilesFolderViewController>(me->folder_ + "/" + name, name));
                            }});
        // Makes the action for one file. Fetched and absent files share it, since
        // `FileViewController` asks the provider for the file in either case.
        auto open = [weak](const std::string& name) {
            return [weak, name] {
                if (auto me = weak.lock()) me->push(std::make_shared<FileViewController>(me->folder_ + "/" + name));
            };
        };
        for (const auto& name : files) rows.push_back({name, "Downloaded", open(name)});
        for (const auto& name : absent) rows.push_back({name, "Not downloaded", open(name)});
        if (rows.empty()) rows.push_back({"No files yet: Browse picks one from a device", "", nullptr});
        return rows;
    }

private:
    /// The document provider's own screens browse the device; the file it gives opens here.
    void browse() {
        // This is the document provider, a different extension point from the file provider that
        // fetches and saves. Without one the button does nothing.
        const auto provider = InstalledExtensions::find(kExtensionPointDocumentProvider);
        if (!provider) return;
        auto picker = std::make_shared<DocumentPickerViewController>(
            provider->documentTypes.empty() ? std::vector<std::string>{"public.data"} : provider->documentTypes,
            DocumentPickerMode::Open);
        picker->setProviderName(provider->title);
        // The picker reports back through `didPickDocumentAtURL`, which opens the file on this
        // navigation stack.
        picker->setDelegate(std::dynamic_pointer_cast<DocumentPickerDelegate>(self<FilesFolderViewController>()));
        presentViewController(picker, true);
    }

    std::string folder_;
};

/// Files' first screen: its locations, one per installed file provider.
class FilesViewController final : public AppListViewController {
public:
    FilesViewController() : AppListViewController("Files", "FilesViewController") {}

protected:
    std::vector<ListRow> makeRows() override {
        std::vector<ListRow> rows;
        const auto provider = InstalledExtensions::find(kExtensionPointFileProvider);
        // The folder may come from the document provider, but the row's title comes from the file
        // provider, so both are needed to show a location.
        const std::string storage = providerStorage();
        if (!provider || storage.empty()) return {{"No locations", "", nullptr}};
        std::weak_ptr<FilesViewController> weak = self<FilesViewController>();
        rows.push_back({provider->title, "Location", [weak, storage, title = provider->title] {
                            std::error_code error;
                            // Created on the tap and not while listing, so a first visit finds an
                            // empty folder. A failure is ignored here, and the next screen then
                            // simply lists no files.
                            std::filesystem::create_directories(storage + "/DEVICES", error);
                            if (auto me = weak.lock())
                                me->push(std::make_shared<FilesFolderViewController>(storage + "/DEVICES", title));
                        }});
        return rows;
    }
};

}  // namespace

// Gives a new controller at each call. The caller has to place it in a navigation controller, or
// taps on its rows lead nowhere.
std::shared_ptr<ViewController> makePhotosApp() {
    return std::make_shared<PhotosViewController>();
}

// Also needs a navigation controller around it. It is made even when no provider is installed and
// then shows "No locations"; the next appearance looks again.
std::shared_ptr<ViewController> makeFilesApp() {
    return std::make_shared<FilesViewController>();
}

}  // namespace pf::internal
