#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

namespace pf {

class GestureRecognizer;
class PageViewController;

enum class PageViewControllerTransitionStyle : long { PageCurl = 0, Scroll = 1 };
enum class PageViewControllerNavigationOrientation : long { Horizontal = 0, Vertical = 1 };
enum class PageViewControllerNavigationDirection : long { Forward = 0, Reverse = 1 };
enum class PageViewControllerSpineLocation : long { None = 0, Min = 1, Mid = 2, Max = 3 };

inline constexpr const char* kPageViewControllerOptionSpineLocationKey = "UIPageViewControllerOptionSpineLocationKey";
inline constexpr const char* kPageViewControllerOptionInterPageSpacingKey =
    "UIPageViewControllerOptionInterPageSpacingKey";

class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    /// The page before (after) the one shown; null: none, and the gesture turns nothing.
    virtual std::shared_ptr<ViewController> viewControllerBeforeViewController(
        const std::shared_ptr<PageViewController>& pageViewController,
        const std::shared_ptr<ViewController>& viewController) = 0;
    virtual std::shared_ptr<ViewController> viewControllerAfterViewController(
        const std::shared_ptr<PageViewController>& pageViewController,
        const std::shared_ptr<ViewController>& viewController) = 0;
    /// For the page dots of the scroll style; empty: none shown.
    virtual std::optional<long> presentationCountForPageViewController(
        const std::shared_ptr<PageViewController>& pageViewController) {
        (void)pageViewController;
        return std::nullopt;
    }
    virtual std::optional<long> presentationIndexForPageViewController(
        const std::shared_ptr<PageViewController>& pageViewController) {
        (void)pageViewController;
        return std::nullopt;
    }
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    /// A gesture is about to turn to these pages.
    virtual void willTransitionToViewControllers(const std::shared_ptr<PageViewController>& pageViewController,
                                                 const std::vector<std::shared_ptr<ViewController>>& pending) {
        (void)pageViewController;
        (void)pending;
    }
    /// A page turn by gesture ended.
    virtual void didFinishAnimating(const std::shared_ptr<PageViewController>& pageViewController, bool finished,
                                    const std::vector<std::shared_ptr<ViewController>>& previousViewControllers,
                                    bool transitionCompleted) {
        (void)pageViewController;
        (void)finished;
        (void)previousViewControllers;
        (void)transitionCompleted;
    }
};

/// Shows one page (a child controller) at a time and turns to the data
/// source's page before or after it: by code, or by the user's drag or tap.
/// A page-curl container hands out its pan and tap recognizers (another view
/// may take them over and they still turn its pages); a scroll container
/// keeps its drag to itself. Double-sided pages are not modelled.
class PageViewController : public ViewController {
public:
    /// How far a drag must go across the page to turn it.
    static constexpr double kTurnDistance = 40;

    explicit PageViewController(
        PageViewControllerTransitionStyle style = PageViewControllerTransitionStyle::PageCurl,
        PageViewControllerNavigationOrientation orientation = PageViewControllerNavigationOrientation::Horizontal,
        Dictionary options = {});
    ~PageViewController() override;
    static std::shared_ptr<PageViewController> create(
        PageViewControllerTransitionStyle style = PageViewControllerTransitionStyle::PageCurl,
        PageViewControllerNavigationOrientation orientation = PageViewControllerNavigationOrientation::Horizontal,
        Dictionary options = {}) {
        return std::make_shared<PageViewController>(style, orientation, std::move(options));
    }

    PageViewControllerTransitionStyle transitionStyle() const { return style_; }
    PageViewControllerNavigationOrientation navigationOrientation() const { return orientation_; }
    PageViewControllerSpineLocation spineLocation() const { return spine_; }
    double interPageSpacing() const { return spacing_; }
    bool isDoubleSided() const { return false; }
    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<PageViewControllerDataSource>& d) { dataSource_ = d; }
    std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PageViewControllerDelegate>& d) { delegate_ = d; }

    /// The page shown.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return pages_; }
    /// Shows the page (exactly one is taken, as for a single-sided spine; other
    /// counts raise InternalInconsistencyException). The completion runs once
    /// the turn is over, at once without animation.
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                            PageViewControllerNavigationDirection direction, bool animated,
                            std::function<void(bool finished)> completion = {});
    /// The page-curl style's pan and tap recognizers; none for the scroll style.
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers() const;

    /// The user's turn (what the drag or tap does): asks the data source, tells
    /// the delegate, turns. False when there is no page that way or a turn is running.
    bool userTurnPage(PageViewControllerNavigationDirection direction);

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;
    bool passesAppearanceCallsOn() const override { return true; }

private:
    void attachGestures(const std::shared_ptr<View>& view);
    void layoutPages();
    void handlePan();
    void handleTap();

    PageViewControllerTransitionStyle style_;
    PageViewControllerNavigationOrientation orientation_;
    PageViewControllerSpineLocation spine_ = PageViewControllerSpineLocation::Min;
    double spacing_ = 0;
    std::weak_ptr<PageViewControllerDataSource> dataSource_;
    std::weak_ptr<PageViewControllerDelegate> delegate_;
    std::vector<std::shared_ptr<ViewController>> pages_;
    std::shared_ptr<GestureRecognizer> pan_;
    std::shared_ptr<GestureRecognizer> tap_;
};

using PageViewControllerPtr = std::shared_ptr<PageViewController>;

}  // namespace pf
