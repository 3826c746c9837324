#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/View.h"

namespace pf {

/// A view a collection view takes from its reuse pools: a cell, or a
/// supplementary view such as a section header.
class CollectionReusableView : public View {
public:
    using View::View;
    ~CollectionReusableView() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    /// Called when the collection view hands the view out again.
    virtual void prepareForReuse() {}
    /// Called with the attributes of its place before it shows there.
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributesPtr& attributes) { (void)attributes; }
    /// The attributes last applied.
    const CollectionViewLayoutAttributesPtr& layoutAttributes() const { return attributes_; }

    /// `header S` (or the element kind) for a supplementary view in a collection.
    std::string screenText() const override;

    // For the collection view (not part of the platform's interface).
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    void setCollectionAttributes(CollectionViewLayoutAttributesPtr attributes) { attributes_ = std::move(attributes); }

private:
    std::string reuseIdentifier_;
    CollectionViewLayoutAttributesPtr attributes_;
};

using CollectionReusableViewPtr = std::shared_ptr<CollectionReusableView>;

}  // namespace pf
