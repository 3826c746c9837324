/*
 * Declares a view that is both data source and delegate of the table it owns. Use initWithFrame()
 * to create it, since a bare constructor call leaves it without a table or codes.
 */
#pragma once

// The application's languages as a list; a tap switches the app to the
// tapped language and moves the check mark there.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

class VLLanguageSelectorView : public pf::View, public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    using pf::View::View;
    ~VLLanguageSelectorView() override;
    static std::shared_ptr<VLLanguageSelectorView> initWithFrame(const pf::Rect& frame);

    // Null until build() has run.
    const std::shared_ptr<pf::TableView>& tableView() const { return tableView_; }
    const std::vector<std::string>& languageCodes() const { return codes_; }

    // The section is ignored; the count is the number of language codes.
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    void layoutSubviews() override;

private:
    void build();
    std::shared_ptr<pf::TableView> tableView_;
    // The row order of the table. Filled once by build() and not changed by a tap.
    std::vector<std::string> codes_;
};
