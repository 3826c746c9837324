#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

/// The type database: file-name extensions and MIME types to uniform type
/// identifiers and back, and conformance ("public.jpeg" conforms to
/// "public.image", which conforms to "public.data"). A built-in table of the
/// types the app handles comes first; /etc/mime.types adds the rest, each new
/// MIME type as a dynamic type that conforms to public.image, public.movie,
/// public.audio, public.text or public.data by its top-level type. A tag that
/// no type claims gets a dynamic identifier ("dyn." ...) that conforms to
/// public.data and has no other tags.
class TypeDatabase {
public:
    static constexpr const char* kTagClassFilenameExtension = "public.filename-extension";
    static constexpr const char* kTagClassMIMEType = "public.mime-type";

    /// The built-in table with /etc/mime.types.
    static const TypeDatabase& shared();
    /// The built-in table, with the given mime.types file when it is not empty.
    explicit TypeDatabase(const std::string& mimeTypesPath);

    /// The identifier for a tag (case-insensitive; MIME parameters ignored),
    /// of a type conforming to `conformingTo` when given. None for an empty tag.
    std::optional<std::string> preferredIdentifierForTag(std::string_view tagClass, std::string_view tag,
                                                         std::optional<std::string_view> conformingTo = {}) const;
    /// The type's first tag of the class; none when it has none.
    std::optional<std::string> preferredTagWithClass(std::string_view identifier, std::string_view tagClass) const;
    std::vector<std::string> tagsWithClass(std::string_view identifier, std::string_view tagClass) const;
    bool conformsTo(std::string_view identifier, std::string_view parent) const;

    std::optional<std::string> identifierForExtension(std::string_view extension) const;
    std::optional<std::string> identifierForMIMEType(std::string_view mimeType) const;
    /// None when the database knows no MIME type for the extension.
    std::optional<std::string> MIMETypeForExtension(std::string_view extension) const;
    std::optional<std::string> MIMETypeForIdentifier(std::string_view identifier) const;
    std::optional<std::string> extensionForMIMEType(std::string_view mimeType) const;

private:
    struct Type {
        std::string identifier;
        std::vector<std::string> conformsTo;
        std::vector<std::string> extensions;
        std::vector<std::string> mimeTypes;
    };

    void add(Type type);
    void loadMimeTypes(const std::string& path);
    const Type* find(std::string_view identifier) const;
    std::vector<const Type*> typesForTag(std::string_view tagClass, const std::string& tag) const;

    std::vector<Type> types_;
    std::map<std::string, std::size_t, std::less<>> byIdentifier_;
    std::map<std::string, std::vector<std::size_t>, std::less<>> byExtension_;
    std::map<std::string, std::vector<std::size_t>, std::less<>> byMIMEType_;
};

}  // namespace pf
