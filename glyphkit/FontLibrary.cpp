#include "glyphkit/FontLibrary.h"

#include "platform/Singleton.h"

namespace glyphkit {

FaceRecord::~FaceRecord()
{
    FT_Done_Face(face_);
}

FontLibrary::FontLibrary()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        library_.reset(library, [](FT_Library done) { FT_Done_FreeType(done); });
}

FontLibrary::~FontLibrary()
{
    cache_.clear();
}

FontLibrary& FontLibrary::instance()
{
    return platform::Singleton<FontLibrary>::Instance();
}

boost::shared_ptr<FaceRecord> FontLibrary::openFace(long faceIndex, const std::string& path)
{
    // Index 0 is keyed by the path alone in effect; the pair keeps other
    // indices of the same file apart without any text encoding of the key.
    const auto key = std::make_pair(path, faceIndex);
    const auto found = cache_.find(key);
    if (found != cache_.end())
        return found->second;
    FT_Face face = nullptr;
    if (!library_ || faceIndex < 0 || FT_New_Face(library_.get(), path.c_str(), faceIndex, &face) != 0)
        return {};
    boost::shared_ptr<FaceRecord> record(new FaceRecord(library_, face));
    cache_.emplace(key, record);
    return record;
}

} // namespace glyphkit
