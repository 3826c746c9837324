#pragma once

// One song of an album, artist, genre or playlist in list style: title and
// duration, download progress with its cancel button, the selection mark,
// the mark of a format the player cannot play, the cloud badge, the overlay
// of a pending file operation or sync, the now-playing mark and a long press
// that starts selection. It follows its song's changes, which may come on
// any thread; its views change on the main thread.

#include <memory>
#include <string>

#include "app/toolkit/VLProgressView.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableViewCell.h"

namespace pf {
class ImageView;
class Label;
class LongPressGestureRecognizer;
}  // namespace pf
class VLEventHandlingProtocol;
class VLMarrowindOverlayView;
class VLMusicProgressView;
class VLMusicSongItem;

class VLAlbumSongCustomCell : public pf::TableViewCell,
                              public VLProgressViewDelegate,
                              public pf::GestureRecognizerDelegate,
                              public pf::KeyValueObserver {
public:
    static constexpr char kNibName[] = "VLAlbumSongTableViewCell";
    static constexpr double kLongPressDuration = 0.35;
    /// One long press acts once within this time.
    static constexpr double kLongPressLockSeconds = 1;
    /// The formats the player plays, matched against the lower-cased item URL.
    static constexpr char kSupportedSongPattern[] =
        "^.+\\.((aac)|(m4a)|(m4b)|(m4p)|(m4v)|(m4r)|(lbc)|(ima4)|(l16)|(wav)|(aiff)|(au)|(pcm)|(mp3)|(ulaw)|(alaw))$";

    VLAlbumSongCustomCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
        : pf::TableViewCell(style, std::move(reuseIdentifier)) {}
    ~VLAlbumSongCustomCell() override;
    /// `initWithStyle:reuseIdentifier:`: the interface file's row with its one long-press recogniser.
    static std::shared_ptr<VLAlbumSongCustomCell> create(pf::TableViewCellStyle style,
                                                         const std::string& reuseIdentifier);

    const std::shared_ptr<VLMusicSongItem>& representedItem() const { return representedItem_; }
    /// Nil ends the observations and empties the row.
    void setRepresentedItem(const std::shared_ptr<pf::Object>& object);
    std::shared_ptr<VLEventHandlingProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLEventHandlingProtocol>& d) { delegate_ = d; }
    unsigned long row() const { return row_; }
    void setRow(unsigned long row) { row_ = row; }
    bool isTableViewEditingMode() const { return editingMode_; }
    void setIsTableViewEditingMode(bool editing) { editingMode_ = editing; }
    bool longpressDetectionLocked() const { return longpressLocked_; }

    std::string titleText() const;
    std::string rightText() const;
    void layoutSubviews() override;
    /// Adds this row's long-press recogniser to the view, once.
    void addLongPressGestureRecognizerToView(const std::shared_ptr<pf::View>& view);
    void longPressAction(pf::GestureRecognizer& recognizer);
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    void cancelButtonPressed(VLProgressView& view) override;
    void updateUtilityView();
    void updateProgressView();
    void updateDropboxSyncProgressView();

    // Outlets.
    const std::shared_ptr<VLMusicProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<pf::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<pf::Label>& rightLabel() const { return rightLabel_; }
    const std::shared_ptr<pf::ImageView>& selectionImageView() const { return selectionImageView_; }
    const std::shared_ptr<pf::ImageView>& compatibilityIndicatorView() const { return compatibilityIndicatorView_; }
    const std::shared_ptr<pf::ImageView>& dropboxBadgeImageView() const { return dropboxBadgeImageView_; }
    const std::shared_ptr<pf::ImageView>& songPlayedIndicator() const { return songPlayedIndicator_; }
    const std::shared_ptr<VLMarrowindOverlayView>& marrowindProgressView() const { return marrowindProgressView_; }
    const std::shared_ptr<pf::LongPressGestureRecognizer>& longPressRecognizer() const { return longPress_; }

private:
    void buildViews();
    void matchFileOperations();
    void updatePlayedIndicator();
    void observe(const std::shared_ptr<VLMusicSongItem>& song, bool on);

    std::shared_ptr<VLMusicSongItem> representedItem_;
    std::weak_ptr<VLEventHandlingProtocol> delegate_;
    unsigned long row_ = 0;
    bool editingMode_ = false;
    bool longpressLocked_ = false;
    std::shared_ptr<pf::LongPressGestureRecognizer> longPress_;
    std::shared_ptr<VLMusicProgressView> progressView_;
    std::shared_ptr<pf::Label> titleLabel_;
    std::shared_ptr<pf::Label> rightLabel_;
    std::shared_ptr<pf::ImageView> selectionImageView_;
    std::shared_ptr<pf::ImageView> compatibilityIndicatorView_;
    std::shared_ptr<pf::ImageView> dropboxBadgeImageView_;
    std::shared_ptr<pf::ImageView> songPlayedIndicator_;
    std::shared_ptr<VLMarrowindOverlayView> marrowindProgressView_;
};
