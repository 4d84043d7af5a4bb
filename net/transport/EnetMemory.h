#pragma once
// ENet's allocations from per-thread free lists of small blocks.
//
// A relay round makes and frees several small blocks per datagram (a command
// for each message queued and each received, the packet, its bytes, each
// acknowledgement), in bursts larger than the C library's per-thread cache,
// so most of them went through its shared bins: about 5 % of the relay's time
// at 1,600 players on one core. Here a freed block of up to 512 bytes waits on
// the freeing thread's list for the next allocation of its size class (a few
// thousand a class at most; past that it goes back to the C library).
namespace hw::net::enet {

/// Installs the lists as ENet's allocator. Only before anything in the process
/// has used ENet: a block ENet got from the C library must not come back here.
/// False when ENet refused the callbacks.
bool UsePooledMemory();

}  // namespace hw::net::enet
