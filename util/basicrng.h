#pragma once
// The pseudo-random generator of the classic BASIC runtimes, reproduced bit for
// bit so that texts enciphered by deployments that already exist decipher here.
//
// A 24-bit state; each draw sets state = (state * 0x43FD43FD + 0xC39EC3) mod 2^24
// and yields state / 2^24, so every value lies in [0, 1).

#include <QtGlobal>

class BasicRng {
public:
    // The state a fresh runtime starts from.
    static constexpr quint32 kInitialState = 0x50000;

    BasicRng() = default;

    // The fixed starting state, as a draw with the argument -1 sets it: the bits
    // b of the single-precision -1.0 give state = (b + (b >> 24)) mod 2^24,
    // followed by one draw (the state is then 0x395886).
    void reset();
    // Mixes n into the middle 16 bits of the state, as the runtime's seeding
    // statement does with the upper half of n's double-precision value; draws
    // nothing.
    void seed(qint32 n);
    // Advances once and returns the new 24-bit state.
    quint32 nextState();
    // Advances once and returns the value in [0, 1).
    double next();
    // Advances once and returns the exact integer part of value * scale
    // (0 to scale - 1).
    quint32 nextScaled(quint32 scale);

    quint32 state() const { return state_; }

private:
    quint32 state_ = kInitialState;
};
