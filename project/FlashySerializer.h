#pragma once

#include "project/Serializer.h"

//! The project serializer: scene <-> persistence structs <-> XML archive.
//! Holds no data of its own.
//!
//! saveProject collects the scene first and refuses (false, a "RES" line,
//! nothing written) a project it could not read back, such as a non-finite
//! coordinate; the archive is then made in memory (projectBytes) and written
//! to path through a FileReplacer. Any failure (archive, memory, a full disk,
//! a path that cannot be written) is a false answer with a "RES" line giving
//! the reason, and the previous file is kept.
//!
//! loadProject reads the whole file into the structs and checks them before
//! the scene is touched; a refused file prints the diagnostic on standard
//! output, logs a "RES" line and answers false.
class FlashySerializer : public Serializer {
public:
    bool saveProject(std::wstring path) override;
    bool projectBytes(std::wstring path, std::string& bytes) override;
    bool loadProject(std::wstring path) override;
    bool loadSymbolList(std::wstring path) override;
    bool saveSymbolList(std::wstring path) override;
};
