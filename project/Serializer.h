#pragma once

#include <string>

//! Reads and writes project files and symbol lists for the resource manager.
//! Failures are reported by the implementation (log lines, standard output),
//! never raised.
class Serializer {
public:
    virtual ~Serializer() = default;

    //! Collects the scene and writes it as a project file at path.
    //! Answers false when nothing usable was written (the caller keeps the
    //! previous file).
    virtual bool saveProject(std::wstring path) = 0;
    //! Collects the scene into bytes, the whole project file to be saved as
    //! path, for a writer that writes them itself. Answers false when the
    //! scene cannot be saved (path names the file in the report).
    virtual bool projectBytes(std::wstring path, std::string& bytes) = 0;
    //! Reads a project file and adds its content to the scene. Answers false
    //! when the file could not be read or was refused; then nothing of it
    //! reached the scene.
    virtual bool loadProject(std::wstring path) = 0;
    //! Adds the names of a symbol list file to the symbol registry.
    virtual bool loadSymbolList(std::wstring path) = 0;
    //! Writes the symbol registry's names to a symbol list file.
    virtual bool saveSymbolList(std::wstring path) = 0;
};
