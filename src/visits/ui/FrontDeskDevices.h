#pragma once

class TFrmCustomer;

// The card reader and caller-ID unit of the member screen: created with it, freed with it.
namespace FrontDeskDevices {
void attach(TFrmCustomer *screen);
} // namespace FrontDeskDevices
