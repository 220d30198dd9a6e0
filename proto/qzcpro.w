/* qzcpro: the state machine of the file-transfer protocol, written for drev.
   The rules are listed in the order that decides which one wins; the actions'
   bodies live in transfer_actions.cpp and server_actions.cpp, and the steps they
   share (resume, return to serve, quit) at the end of this file. */
#include "core/logs.h"
#include "core/strings.h"
#include "proto/protocol.h"

/* An action's result: -1 keeps the machine going, anything else ends drev with it. */
#define ACT(x) do { int r_ = (x); if (r_ != -1) return r_; } while (0)

%states ipkt rfile rattr rdpkt ssspkt ssfile ssattr ssdata sseof sseot
%states serve generic rspkt rgen ssopkt ropkt
%%
/* Start letters, honoured in every state. */
s { ACT(a_start('s')); }
v { ACT(a_start('v')); }
r { ACT(a_start('r')); }
h { ACT(a_start('h')); }
j { ACT(a_start('j')); }
o { ACT(a_start('o')); }
c { ACT(a_start('c')); }
k { ACT(a_start('k')); }
g { ACT(a_start('g')); }
x { ACT(a_start('x')); }
a { ACT(a_start('a')); }

/* A Send-Init, and the client's side of requests. */
<serve,rspkt,rgen,ropkt> S { ACT(a_rcv_s_pkt(state == rgen)); }
<ipkt> Y { ACT(a_ipkt_ack()); }
<ssopkt> Y { ACT(a_opkt_ack()); }
<ipkt> E { ACT(a_ipkt_refused()); }
<rspkt> Y { ACT(a_rspkt_stray()); }

/* Server mode. */
<serve,rspkt> I { ACT(s_ipkt()); }
<serve> R { ACT(s_get('R')); }
<serve> H { ACT(s_get('H')); }
<serve> V { ACT(s_get('V')); }
<serve> W { ACT(s_get('W')); }
<serve> J { ACT(s_get('J')); }
<serve> O { ACT(s_opkt(1)); }
<ropkt> O { ACT(s_opkt(0)); }
<serve> G { ACT(s_generic()); }
<serve> C { ACT(s_host()); }
<serve> q { ACT(s_quit()); }
<serve> N { ACT(s_nak()); }
<serve> . { ACT(s_other()); }

/* Generic server commands, by their letter. */
<generic> I { ACT(s_gencmd('I')); }
<generic> C { ACT(s_gencmd('C')); }
<generic> A { ACT(s_gencmd('A')); }
<generic> D { ACT(s_gencmd('D')); }
<generic> E { ACT(s_gencmd('E')); }
<generic> F { ACT(s_gencmd('F')); }
<generic> X { ACT(s_gencmd('X')); }
<generic> L { ACT(s_gencmd('L')); }
<generic> H { ACT(s_gencmd('H')); }
<generic> R { ACT(s_gencmd('R')); }
<generic> K { ACT(s_gencmd('K')); }
<generic> S { ACT(s_gencmd('S')); }
<generic> T { ACT(s_gencmd('T')); }
<generic> m { ACT(s_gencmd('m')); }
<generic> d { ACT(s_gencmd('d')); }
<generic> U { ACT(s_gencmd('U')); }
<generic> W { ACT(s_gencmd('W')); }
<generic> V { ACT(s_gencmd('V')); }
<generic> M { ACT(s_gencmd('M')); }
<generic> q { ACT(s_gencmd('q')); }
<generic> . { ACT(s_gencmd(0)); }

/* Receiving. */
<rgen> q { ACT(a_rgen_quit()); }
<rgen> Y { ACT(a_shortreply()); }
<rfile,rgen> F { ACT(a_fileheader()); }
<rfile,rgen> X { ACT(a_textheader()); }
<rattr> A { ACT(a_attributes()); }
<rattr> D { ACT(a_firstdata()); }
<rfile> B { ACT(a_eot()); }
<rdpkt> D { ACT(a_data()); }
<rattr> Z { ACT(a_eofnodata()); }
<rdpkt> q { ACT(a_rcv_interrupt()); }
<rdpkt> Z { ACT(a_eof()); }

/* Sending. */
<ssspkt> Y { ACT(a_sinit_ack()); }
<ssspkt> R { ACT(a_crossed()); }
<ssspkt> G { ACT(a_crossed()); }
<ssspkt> C { ACT(a_crossed()); }
<ssfile> Y { ACT(a_fhdr_ack()); }
<ssattr> Y { ACT(a_attr_ack()); }
<ssdata> q { ACT(a_snd_interrupt()); }
<ssdata> Y { ACT(a_data_ack()); }
<sseof> Y { ACT(a_eof_ack()); }
<sseot> Y { ACT(a_eot_ack()); }

/* Errors, quitting, and anything unexpected. */
E { ACT(a_error()); }
q { return quitstep(); }
. { ACT(a_unexpected()); }
%%

/* The action code names states by the numbers declared above. */
static_assert(ipkt == ST_IPKT && rfile == ST_RFILE && rattr == ST_RATTR && rdpkt == ST_RDPKT &&
              ssspkt == ST_SSSPKT && ssfile == ST_SSFILE && ssattr == ST_SSATTR &&
              ssdata == ST_SSDATA && sseof == ST_SSEOF && sseot == ST_SSEOT &&
              serve == ST_SERVE && generic == ST_GENERIC && rspkt == ST_RSPKT &&
              rgen == ST_RGEN && ssopkt == ST_SSOPKT && ropkt == ST_ROPKT,
              "state numbers of qzcpro.w and protocol.h differ");
