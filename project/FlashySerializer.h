#pragma once

#include "project/Serializer.h"

//! The project serializer: scene <-> persistence structs <-> XML archive.
//! Holds no data of its own.
class FlashySerializer : public Serializer {
public:
    bool saveProject(std::wstring path) override;
    bool loadProject(std::wstring path) override;
    bool loadSymbolList(std::wstring path) override;
    bool saveSymbolList(std::wstring path) override;
};
