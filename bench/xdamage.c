// Counts what the X server is told to redraw in every window of a WM_CLASS, for bench/frames.mjs: frames
// (bursts of damage less than 3 ms apart) and pixels a frame, over a number of seconds.
//   xdamage SECONDS CLASS [times]    (DISPLAY from the environment; with "times", each window's line is
//                                     followed by the instants of its frames, in seconds from the start)
// The damage extension's few declarations are written here: the machine has its library but not its
// headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
typedef XID Damage;
typedef struct {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  Drawable drawable;
  Damage damage;
  int level;
  Bool more;
  Time timestamp;
  XRectangle area;
  XRectangle geometry;
} XDamageNotifyEvent;
Bool XDamageQueryExtension(Display*, int*, int*);
Damage XDamageCreate(Display*, Drawable, int);
typedef struct {
  Window w;
  char name[64];
  int w_, h_;
  long frames, rects;
  double px;
  double last;
  int ntimes;
  float times[8192];
} Win;
static Win wins[64];
static int nwins;
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}
static void walk(Display* d, Window w, const char* cls) {
  XClassHint h;
  if (XGetClassHint(d, w, &h)) {
    XWindowAttributes a;
    // A browser's input-only windows carry its class too, and take no damage.
    if ((strstr(h.res_class, cls) || strstr(h.res_name, cls)) && XGetWindowAttributes(d, w, &a) &&
        a.class == InputOutput) {
      char* title = NULL;
      XFetchName(d, w, &title);
      Win* x = &wins[nwins++];
      x->w = w;
      snprintf(x->name, 64, "%s", title ? title : "?");
      x->w_ = a.width;
      x->h_ = a.height;
      if (title) XFree(title);
    }
    XFree(h.res_name);
    XFree(h.res_class);
  }
  Window r, p, *c;
  unsigned n;
  if (!XQueryTree(d, w, &r, &p, &c, &n)) return;
  for (unsigned i = 0; i < n && nwins < 64; i++) walk(d, c[i], cls);
  if (c) XFree(c);
}
int main(int argc, char** argv) {
  double secs = argc > 1 ? atof(argv[1]) : 10;
  const char* cls = argc > 2 ? argv[2] : "salvek";
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  int ev, er;
  if (!XDamageQueryExtension(d, &ev, &er)) return 2;
  walk(d, DefaultRootWindow(d), cls);
  for (int i = 0; i < nwins; i++) XDamageCreate(d, wins[i].w, 0);
  int withTimes = argc > 3 && strcmp(argv[3], "times") == 0;
  double start = now();
  double end = start + secs;
  while (now() < end) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ev) {
        XDamageNotifyEvent* de = (XDamageNotifyEvent*)&e;
        double t = now();
        for (int i = 0; i < nwins; i++)
          if (wins[i].w == de->drawable) {
            Win* x = &wins[i];
            if (t - x->last > 0.003) {
              x->frames++;
              if (x->ntimes < 8192) x->times[x->ntimes++] = (float)(t - start);
            }
            x->last = t;
            x->rects++;
            x->px += (double)de->area.width * de->area.height;
          }
      }
    }
    struct timespec s = {0, 1000000};
    nanosleep(&s, NULL);
  }
  for (int i = 0; i < nwins; i++) {
    Win* x = &wins[i];
    if (x->w_ < 2) continue;
    printf("  %4dx%-4d %6.1f frames/s %8.0f px a frame (%.0f%% of the window)\n", x->w_, x->h_, x->frames / secs,
           x->frames ? x->px / x->frames : 0, x->frames ? 100 * x->px / x->frames / ((double)x->w_ * x->h_) : 0);
    if (withTimes) {
      printf("  times");
      for (int k = 0; k < x->ntimes; k++) printf(" %.3f", x->times[k]);
      printf("\n");
    }
  }
  return 0;
}
