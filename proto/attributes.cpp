// File attributes of the transfer and the switches that govern them.
#include "proto/protocol.h"

int atlpri = 1, atlpro = 1, atgpri = 1, atgpro = 1;

// Settings kept here for their later consumers.
int atenco = 1, atenci = 1, atdato = 1, atdati = 1, atdiso = 1, atdisi = 1, atleno = 1,
    atleni = 1, atblko = 1, atblki = 1, attypo = 1, attypi = 1, atsido = 1, atsidi = 1,
    atsyso = 1, atsysi = 1, atfrmo = 1, atfrmi = 1;
