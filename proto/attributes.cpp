// File attributes of the transfer and the switches that govern them.
#include "proto/protocol.h"

int atlpri = 1, atlpro = 1, atgpri = 1, atgpro = 1;
