// The phonebook's search menu (page 12210 of the phonebook frame): the
// choice between the search by name and the search by number, and the way
// back to the phonebook. The frame hears the three buttons and shows the
// page each stands for.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"

class CBluetoothSearchMenu : public IxView {
public:
    int OnCreate(const IxElementParams* params) override;
};
