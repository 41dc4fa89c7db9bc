/* The eyes and the hand of cancel_walk.sh: watches the running program from outside, clicks
 * "Abbrechen" of its job window in a chosen phase of an archive, and times the stop as the
 * user sees it.
 *
 *   cancel_walk_probe PID PHASE DELAY_MS BX BY BW BH WAL_FILE
 *
 * PHASE tells when the click comes, DELAY_MS after the phase's outside sign:
 *   unpacking    the unpacker (7za, unzip, unrar: a child of the program) has run DELAY_MS
 *   normalising  DELAY_MS after the unpacker ended (the thread that ran it goes on, alone)
 *   listing      DELAY_MS after that thread ended and a new thread of the program began
 *   members      DELAY_MS after that thread ended too (the catalogue's log grows meanwhile)
 * The signs come from /proc, polled every 2 ms. The job window is the program's window named
 * "Tovarin"; BX BY BW BH is its button's rectangle in the window, frame included. The
 * button's caption is told from its pixels (XGetImage every 2 ms): inside a frame darker than
 * its fill on all four sides, the dark columns of "Abbrechen" span about 55 pixels, those of
 * "OK" about 14. The click is a real pointer click (XTest) on the middle
 * of the button, made only while it reads "Abbrechen"; the stop is the time from the click
 * to the first picture of the button reading "OK".
 *
 * With CANCEL_WALK_PROBE_SHOT set, the job window as the click met it is saved there (PPM).
 *
 * Prints one line of key=value; result=ok when the click hit "Abbrechen" in its phase and
 * "OK" came within 30 s. Ends with 0 for ok, 1 otherwise.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { MAX_TASKS = 256 };

static int xError;
static int OnXError(Display* d, XErrorEvent* e)
{
    (void)d;
    (void)e;
    xError = 1;  /* the window went away between two looks */
    return 0;
}

static double NowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void SleepMs(double ms)
{
    struct timespec t = {0, (long)(ms * 1e6)};
    nanosleep(&t, NULL);
}

static int ReadSmall(const char* path, char* buf, size_t size)
{
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    size_t n = fread(buf, 1, size - 1, f);
    fclose(f);
    buf[n] = 0;
    return 1;
}

static int IsUnpacker(const char* comm)
{
    return strcmp(comm, "7za") == 0 || strcmp(comm, "7z") == 0 || strcmp(comm, "unzip") == 0 ||
           strcmp(comm, "unrar") == 0 || strcmp(comm, "unrar-free") == 0;
}

/* The program's threads now; for each, its name and whether an unpacker is its child. */
typedef struct {
    int tid;
    char comm[32];
    int unpacker;  /* pid of an unpacker child, or 0 */
} Task;

static int Tasks(int pid, Task* tasks)
{
    char path[128], buf[4096];
    snprintf(path, sizeof path, "/proc/%d/task", pid);
    DIR* dir = opendir(path);
    if (!dir) return -1;
    int n = 0;
    struct dirent* e;
    while ((e = readdir(dir)) && n < MAX_TASKS) {
        if (e->d_name[0] == '.') continue;
        Task* t = &tasks[n];
        t->tid = atoi(e->d_name);
        t->unpacker = 0;
        snprintf(path, sizeof path, "/proc/%d/task/%d/comm", pid, t->tid);
        if (!ReadSmall(path, t->comm, sizeof t->comm)) continue;
        t->comm[strcspn(t->comm, "\n")] = 0;
        snprintf(path, sizeof path, "/proc/%d/task/%d/children", pid, t->tid);
        if (ReadSmall(path, buf, sizeof buf)) {
            for (char* c = strtok(buf, " \n"); c; c = strtok(NULL, " \n")) {
                char comm[64];
                snprintf(path, sizeof path, "/proc/%s/comm", c);
                if (!ReadSmall(path, comm, sizeof comm)) continue;
                comm[strcspn(comm, "\n")] = 0;
                if (IsUnpacker(comm)) t->unpacker = atoi(c);
            }
        }
        ++n;
    }
    closedir(dir);
    return n;
}

static long FileSize(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 ? (long)st.st_size : -1;
}

/* The program's window named exactly "Tovarin" (the job window; the main window's title
 * names its catalogue), among the window manager's clients. */
static Window JobWindow(Display* d, int pid)
{
    Atom clients = XInternAtom(d, "_NET_CLIENT_LIST", False);
    Atom wmPid = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    Window found = 0;
    if (XGetWindowProperty(d, DefaultRootWindow(d), clients, 0, 1024, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) != Success || !data)
        return 0;
    Window* list = (Window*)data;
    for (unsigned long i = 0; i < count && !found; ++i) {
        unsigned char* p = NULL;
        unsigned long n;
        if (XGetWindowProperty(d, list[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &p) ==
                Success &&
            p && n == 1 && (int)*(unsigned long*)p == pid) {
            char* name = NULL;
            if (XFetchName(d, list[i], &name) && name) {
                if (strcmp(name, "Tovarin") == 0) found = list[i];
                XFree(name);
            }
        }
        if (p) XFree(p);
    }
    XFree(data);
    return found;
}

enum Caption { CAPTION_NONE, CAPTION_ABBRECHEN, CAPTION_OK, CAPTION_OTHER };
static const char* const kCaptions[] = {"none", "Abbrechen", "OK", "other"};

static int Luminance(const XImage* img, int x, int y)
{
    const unsigned long p = XGetPixel((XImage*)img, x, y);
    const int r = (int)((p & img->red_mask) >> 16), g = (int)((p & img->green_mask) >> 8), b = (int)(p & img->blue_mask);
    return (299 * r + 587 * g + 114 * b) / 1000;
}

/* The button's caption, from the span of the dark columns inside its frame; none when no
 * button's frame (a line darker than the fill, on all four sides) is where it was said to be. */
static enum Caption ButtonCaption(Display* d, Window w, int bx, int by, int bw, int bh)
{
    xError = 0;
    XImage* img = XGetImage(d, w, bx, by, (unsigned)bw, (unsigned)bh, AllPlanes, ZPixmap);
    XSync(d, False);
    if (!img || xError) {
        if (img) XDestroyImage(img);
        return CAPTION_NONE;
    }
    const int frame = Luminance(img, 0, bh / 2) < 190 && Luminance(img, bw - 1, bh / 2) < 190 &&
                      Luminance(img, bw / 2, 0) < 190 && Luminance(img, bw / 2, bh - 1) < 190 &&
                      Luminance(img, 2, bh / 2) > 200 && Luminance(img, bw - 3, bh / 2) > 200;
    int first = -1, last = -1;
    for (int x = 3; frame && x < bw - 3; ++x) {
        for (int y = 3; y < bh - 3; ++y) {
            if (Luminance(img, x, y) < 96) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    XDestroyImage(img);
    if (!frame) return CAPTION_NONE;
    const int span = first < 0 ? 0 : last - first + 1;
    if (span >= 35) return CAPTION_ABBRECHEN;
    if (span >= 6 && span <= 30) return CAPTION_OK;
    return span == 0 ? CAPTION_NONE : CAPTION_OTHER;
}

/* The window as it is now, as a binary PPM at `path`, for the eye: what the click met. */
static void SaveWindow(Display* d, Window w, const char* path)
{
    XWindowAttributes a;
    if (!path || !XGetWindowAttributes(d, w, &a)) return;
    xError = 0;
    XImage* img = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    XSync(d, False);
    if (!img || xError) {
        if (img) XDestroyImage(img);
        return;
    }
    FILE* f = fopen(path, "wb");
    if (f) {
        fprintf(f, "P6\n%d %d\n255\n", img->width, img->height);
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                const unsigned char rgb[3] = {(unsigned char)((p & img->red_mask) >> 16),
                                              (unsigned char)((p & img->green_mask) >> 8),
                                              (unsigned char)(p & img->blue_mask)};
                fwrite(rgb, 1, 3, f);
            }
        fclose(f);
    }
    XDestroyImage(img);
}

int main(int argc, char** argv)
{
    if (argc != 9) {
        fprintf(stderr, "usage: cancel_walk_probe PID PHASE DELAY_MS BX BY BW BH WAL_FILE\n");
        return 2;
    }
    const int pid = atoi(argv[1]);
    const char* phase = argv[2];
    const double delay = atof(argv[3]);
    const int bx = atoi(argv[4]), by = atoi(argv[5]), bw = atoi(argv[6]), bh = atoi(argv[7]);
    const char* wal = argv[8];
    const char* shot = getenv("CANCEL_WALK_PROBE_SHOT");
    if (strcmp(phase, "unpacking") && strcmp(phase, "normalising") && strcmp(phase, "listing") &&
        strcmp(phase, "members")) {
        fprintf(stderr, "unknown phase %s\n", phase);
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "no display\n");
        return 2;
    }
    XSetErrorHandler(OnXError);

    /* The threads before the job: the job's own are those that come later. */
    Task tasks[MAX_TASKS];
    int known[MAX_TASKS], nKnown = Tasks(pid, tasks);
    if (nKnown < 0) {
        fprintf(stderr, "no process %d\n", pid);
        return 2;
    }
    for (int i = 0; i < nKnown; ++i) known[i] = tasks[i].tid;

    const double start = NowMs();
    Window job = 0;
    int unpackerThread = 0, listingThread = 0;
    double unpackStart = -1, unpackEnd = -1, normaliseEnd = -1, listStart = -1, listEnd = -1;
    double click = -1, stop = -1, unpackerGone = -1, due = -1;
    int signUnpacker = 0, signNormalising = 0, signListing = 0, pointerOnButton = 0;
    long walAtClick = -1, walAtListEnd = -1;
    enum Caption before = CAPTION_NONE, caption = CAPTION_NONE;
    const char* result = "timeout";
    int pointerPlaced = 0;
    for (;;) {
        const double now = NowMs();
        if (now - start > 60000) break;
        const int n = Tasks(pid, tasks);
        if (n < 0) {
            result = "program_ended";
            break;
        }
        int unpacking = 0, t1Alive = 0, t2Alive = 0;
        for (int i = 0; i < n; ++i) {
            if (tasks[i].unpacker) {
                unpacking = 1;
                if (!unpackerThread) unpackerThread = tasks[i].tid;
            }
            if (tasks[i].tid == unpackerThread) t1Alive = 1;
            if (tasks[i].tid == listingThread) t2Alive = 1;
        }
        if (unpacking && unpackStart < 0) unpackStart = now;
        if (!unpacking && unpackStart >= 0 && unpackEnd < 0) unpackEnd = now;
        if (unpackEnd >= 0 && !t1Alive && normaliseEnd < 0) normaliseEnd = now;
        if (normaliseEnd >= 0 && !listingThread && click < 0) {
            /* The listing: the first thread of the program's own name that began after the job did. */
            for (int i = 0; i < n && !listingThread; ++i) {
                int old = tasks[i].tid == unpackerThread;
                for (int k = 0; k < nKnown && !old; ++k) old = known[k] == tasks[i].tid;
                if (!old && strcmp(tasks[i].comm, "tovarin") == 0) listingThread = tasks[i].tid;
            }
            if (listingThread) {
                listStart = now;
                t2Alive = 1;
            }
        }
        if (listingThread && !t2Alive && listEnd < 0) {
            listEnd = now;
            walAtListEnd = FileSize(wal);
        }
        if (unpackerGone < 0 && click >= 0 && !unpacking) unpackerGone = now;

        if (!job) job = JobWindow(d, pid);
        if (job) {
            caption = ButtonCaption(d, job, bx, by, bw, bh);
            if (!pointerPlaced && caption == CAPTION_ABBRECHEN) {
                /* The user's pointer waits over the button, as his hand would. */
                Window child;
                int ax, ay;
                XTranslateCoordinates(d, job, DefaultRootWindow(d), bx + bw / 2, by + bh / 2, &ax, &ay, &child);
                XTestFakeMotionEvent(d, -1, ax, ay, CurrentTime);
                XSync(d, False);
                pointerPlaced = 1;
            }
        }
        if (click < 0) {
            if (!strcmp(phase, "unpacking") && unpackStart >= 0 && unpacking) due = unpackStart + delay;
            if (!strcmp(phase, "normalising") && unpackEnd >= 0) due = unpackEnd + delay;
            if (!strcmp(phase, "listing") && listStart >= 0) due = listStart + delay;
            if (!strcmp(phase, "members") && listEnd >= 0) due = listEnd + delay;
            if (due >= 0 && now >= due) {
                before = caption;
                if (caption != CAPTION_ABBRECHEN) {
                    /* Too late (the job had ended) or the button is not where it was said to be. */
                    result = caption == CAPTION_OK ? "ended_before_click" : "no_abbrechen_to_click";
                    break;
                }
                signUnpacker = unpacking;
                signNormalising = !unpacking && unpackEnd >= 0 && t1Alive;
                signListing = t2Alive;
                walAtClick = FileSize(wal);
                SaveWindow(d, job, shot);
                Window root, child;
                int rx, ry, wx, wy;
                unsigned int mask;
                if (XQueryPointer(d, job, &root, &child, &rx, &ry, &wx, &wy, &mask))
                    pointerOnButton = wx >= bx && wx < bx + bw && wy >= by && wy < by + bh;
                click = NowMs();
                XTestFakeButtonEvent(d, 1, True, CurrentTime);
                XTestFakeButtonEvent(d, 1, False, CurrentTime);
                XSync(d, False);
            }
        } else if (stop < 0 && caption == CAPTION_OK) {
            stop = now;
            result = "ok";
        }
        if (stop >= 0 && now - stop > 1000) break;  /* a second more to see the unpacker gone */
        if (click >= 0 && stop < 0 && now - click > 30000) break;
        SleepMs(2);
    }
    const double zero = unpackStart;
#define REL(t) ((t) < 0 || zero < 0 ? -1.0 : ((t)-zero) / 1e3)
    printf("result=%s phase=%s delay_ms=%.0f stop_s=%.3f caption_before=%s caption_after=%s "
           "pointer_on_button=%d sign_unpacker=%d sign_normalising=%d sign_listing=%d since_unpacker_end_ms=%.0f wal_at_click=%ld "
           "wal_at_list_end=%ld unpacker_s=%.3f unpacker_end_s=%.3f normalise_end_s=%.3f list_start_s=%.3f "
           "list_end_s=%.3f click_s=%.3f unpacker_gone_after_click_s=%.3f\n",
           result, phase, delay, stop >= 0 ? (stop - click) / 1e3 : -1.0, kCaptions[before], kCaptions[caption],
           pointerOnButton, signUnpacker, signNormalising, signListing, click >= 0 && unpackEnd >= 0 ? click - unpackEnd : -1.0,
           walAtClick, walAtListEnd, REL(unpackStart), REL(unpackEnd), REL(normaliseEnd), REL(listStart), REL(listEnd),
           REL(click), click >= 0 && unpackerGone >= 0 ? (unpackerGone - click) / 1e3 : -1.0);
    XCloseDisplay(d);
    return strcmp(result, "ok") == 0 ? 0 : 1;
}
