#pragma once

// The process-wide FreeType library and its cache of opened faces.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace glyphkit {

//! The FreeType library handle, shared by the library object and every face,
//! so that FT_Done_FreeType runs only after the last face is done, whichever
//! of the cache and the fonts ends first.
using LibraryHandle = boost::shared_ptr<FT_LibraryRec_>;

//! One opened FreeType face and the bytes it was read from (null for faces
//! opened from files). Destroying it closes the face, then frees the bytes.
class FaceRecord {
public:
    FaceRecord(LibraryHandle library, FT_Face face, std::unique_ptr<unsigned char[]> buffer = nullptr)
        : library_(std::move(library)), face_(face), buffer_(std::move(buffer))
    {
    }
    ~FaceRecord();
    FaceRecord(const FaceRecord&) = delete;
    FaceRecord& operator=(const FaceRecord&) = delete;

    //! Owned by the record.
    FT_Face face() const { return face_; }
    FT_Library library() const { return library_.get(); }

private:
    LibraryHandle library_;
    FT_Face face_;
    std::unique_ptr<unsigned char[]> buffer_; // freed after the face is done
};

//! The singleton, created by the first font and destroyed at exit.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    static FontLibrary& instance();

    //! The face of that file and index, opened on first request and shared
    //! afterwards; empty when FreeType cannot open it (nothing is cached then).
    boost::shared_ptr<FaceRecord> openFace(long faceIndex, const std::string& path);

    //! Null when FreeType could not be initialised.
    FT_Library library() const { return library_.get(); }
    std::size_t cachedFaceCount() const { return cache_.size(); }

private:
    LibraryHandle library_;
    std::map<std::pair<std::string, long>, boost::shared_ptr<FaceRecord>> cache_;
};

} // namespace glyphkit
