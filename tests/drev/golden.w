/* A small description: two state lines, copied declarations, every kind of action. */
#include <stdio.h>
%states ready
%states busy done
int percent = 5 % 3;   /* a lone % is copied unchanged */
const char *tag = "%%abc";
%%
/* rules, with a comment
   across two lines */
<ready,busy> s { BEGIN busy; }
<busy>	d	puts("data");
e {
    BEGIN done;
    return 1;
}
. return -1;
%%
/* trailing code, copied unchanged: %% <> , */
