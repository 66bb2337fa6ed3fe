// The shared object that the host loads. Its code lives in the vyro_ofx library; the
// linker keeps what the two exported entry points reach, and the version script hides
// everything else.
