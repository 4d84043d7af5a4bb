#pragma once
// Whether the device reports a network route (carrier data or a local
// network). No request is made to find out: the wallet only asks whether a
// route exists. A desktop is taken to have one; a program that knows better
// (or a test) sets it on the World's instance.
namespace hw {

struct DeviceNetwork {
  bool hasRoute = true;
};

}  // namespace hw
