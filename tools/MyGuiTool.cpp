#include "tools/MyGuiTool.h"

#include "app/App.h"
#include "app/PropertyStore.h"

#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

MyGuiTool::~MyGuiTool()
{
    if (irr::IrrlichtDevice* device = App::instance().device())
        device->getGUIEnvironment()->clear();
}

void MyGuiTool::build()
{
    PropertyStore::instance().setBool(L"visibility.mesh", false);
    PropertyStore::instance().setBool(L"visibility.grid", false);
}

void MyGuiTool::update() {}
