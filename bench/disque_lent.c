/*
 * A slow disk for the benchmarks: a FUSE file system that mirrors a folder
 * (every call goes to the same path under it) and makes each sync wait a
 * given time before it syncs, as a slow USB stick or a network disk does.
 *
 *   disque_lent SOURCE MOUNTPOINT [-o delai_sync=MS] [-o delai_flush=MS]
 *               [-o delai_release=MS] [-s] [-f] [other FUSE options]
 *
 *   delai_sync     fsync, fdatasync and a folder's fsync wait MS ms first
 *                  (default 30)
 *   delai_flush    each close of a file (FUSE flush) waits MS ms (default 0)
 *   delai_release  the last close of a file (FUSE release) waits MS ms
 *                  (default 0)
 *   -s             libfuse serves one call at a time: every other call, a
 *                  read, a write, a lookup, waits behind a sync in flight.
 *                  Without it, several threads serve calls, so that syncs
 *                  wait side by side and other calls pass them.
 *
 * A loop device whose backing file lies on such a mount waits the delay at
 * each flush of its queue, which makes a slow kernel disk of any file
 * system put on it. On exit (unmount), the counts of the calls delayed go
 * to stderr.
 *
 * Calls run with the server's rights; a file or folder made for another
 * user is given to that user. Built against libfuse 3, or libfuse 2 where
 * only that one is installed.
 */
#ifdef DISQUE_LENT_FUSE2
#define FUSE_USE_VERSION 26
#else
#define FUSE_USE_VERSION 31
#endif
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

struct reglages {
    char* source;
    unsigned delai_sync;
    unsigned delai_flush;
    unsigned delai_release;
};

static struct reglages reglages = {NULL, 30, 0, 0};
static int racine = -1; /* the mirrored folder, held open */
static atomic_ulong nb_syncs, nb_flushes, nb_releases;

/* --- Paths ------------------------------------------------------------------- */

/* A path of the mount ("/a/b") as a path relative to the mirrored folder. */
static const char* relatif(const char* chemin) {
    while (*chemin == '/')
        ++chemin;
    return *chemin ? chemin : ".";
}

/* The full path under the mirrored folder, for the calls that have no
 * "...at" form (extended attributes). */
static int absolu(const char* chemin, char* tampon, size_t taille) {
    const int n = snprintf(tampon, taille, "%s/%s", reglages.source, relatif(chemin));
    return n < 0 || (size_t)n >= taille ? -ENAMETOOLONG : 0;
}

static void attend(unsigned ms) {
    if (ms == 0)
        return;
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

/* What is made for a caller other than the server becomes the caller's. */
static void donne_au_demandeur(const char* chemin) {
    const struct fuse_context* c = fuse_get_context();
    if (c && (c->uid != geteuid() || c->gid != getegid()))
        (void)fchownat(racine, relatif(chemin), c->uid, c->gid, AT_SYMLINK_NOFOLLOW);
}

/* --- Calls ------------------------------------------------------------------- */

#ifdef DISQUE_LENT_FUSE2
static int dl_getattr(const char* chemin, struct stat* st) {
    return fstatat(racine, relatif(chemin), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}
static int dl_fgetattr(const char* chemin, struct stat* st, struct fuse_file_info* fi) {
    (void)chemin;
    return fstat((int)fi->fh, st) == 0 ? 0 : -errno;
}
#else
static int dl_getattr(const char* chemin, struct stat* st, struct fuse_file_info* fi) {
    if (fi)
        return fstat((int)fi->fh, st) == 0 ? 0 : -errno;
    return fstatat(racine, relatif(chemin), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}
#endif

static int dl_access(const char* chemin, int mode) {
    return faccessat(racine, relatif(chemin), mode, 0) == 0 ? 0 : -errno;
}

static int dl_readlink(const char* chemin, char* tampon, size_t taille) {
    if (taille == 0)
        return -EINVAL;
    const ssize_t n = readlinkat(racine, relatif(chemin), tampon, taille - 1);
    if (n < 0)
        return -errno;
    tampon[n] = '\0';
    return 0;
}

static int dl_mknod(const char* chemin, mode_t mode, dev_t dev) {
    if (mknodat(racine, relatif(chemin), mode, dev) != 0)
        return -errno;
    donne_au_demandeur(chemin);
    return 0;
}

static int dl_mkdir(const char* chemin, mode_t mode) {
    if (mkdirat(racine, relatif(chemin), mode) != 0)
        return -errno;
    donne_au_demandeur(chemin);
    return 0;
}

static int dl_unlink(const char* chemin) {
    return unlinkat(racine, relatif(chemin), 0) == 0 ? 0 : -errno;
}

static int dl_rmdir(const char* chemin) {
    return unlinkat(racine, relatif(chemin), AT_REMOVEDIR) == 0 ? 0 : -errno;
}

static int dl_symlink(const char* cible, const char* chemin) {
    if (symlinkat(cible, racine, relatif(chemin)) != 0)
        return -errno;
    donne_au_demandeur(chemin);
    return 0;
}

#ifdef DISQUE_LENT_FUSE2
static int dl_rename(const char* de, const char* vers) {
    return renameat(racine, relatif(de), racine, relatif(vers)) == 0 ? 0 : -errno;
}
#else
static int dl_rename(const char* de, const char* vers, unsigned int drapeaux) {
    return renameat2(racine, relatif(de), racine, relatif(vers), drapeaux) == 0 ? 0 : -errno;
}
#endif

static int dl_link(const char* de, const char* vers) {
    return linkat(racine, relatif(de), racine, relatif(vers), 0) == 0 ? 0 : -errno;
}

#ifdef DISQUE_LENT_FUSE2
static int dl_chmod(const char* chemin, mode_t mode) {
    return fchmodat(racine, relatif(chemin), mode, 0) == 0 ? 0 : -errno;
}
static int dl_chown(const char* chemin, uid_t uid, gid_t gid) {
    return fchownat(racine, relatif(chemin), uid, gid, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}
static int dl_truncate(const char* chemin, off_t taille) {
    const int fd = openat(racine, relatif(chemin), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    const int r = ftruncate(fd, taille) == 0 ? 0 : -errno;
    close(fd);
    return r;
}
static int dl_ftruncate(const char* chemin, off_t taille, struct fuse_file_info* fi) {
    (void)chemin;
    return ftruncate((int)fi->fh, taille) == 0 ? 0 : -errno;
}
static int dl_utimens(const char* chemin, const struct timespec ts[2]) {
    return utimensat(racine, relatif(chemin), ts, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}
#else
static int dl_chmod(const char* chemin, mode_t mode, struct fuse_file_info* fi) {
    if (fi)
        return fchmod((int)fi->fh, mode) == 0 ? 0 : -errno;
    return fchmodat(racine, relatif(chemin), mode, 0) == 0 ? 0 : -errno;
}
static int dl_chown(const char* chemin, uid_t uid, gid_t gid, struct fuse_file_info* fi) {
    if (fi)
        return fchown((int)fi->fh, uid, gid) == 0 ? 0 : -errno;
    return fchownat(racine, relatif(chemin), uid, gid, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}
static int dl_truncate(const char* chemin, off_t taille, struct fuse_file_info* fi) {
    if (fi)
        return ftruncate((int)fi->fh, taille) == 0 ? 0 : -errno;
    const int fd = openat(racine, relatif(chemin), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    const int r = ftruncate(fd, taille) == 0 ? 0 : -errno;
    close(fd);
    return r;
}
static int dl_utimens(const char* chemin, const struct timespec ts[2], struct fuse_file_info* fi) {
    if (fi)
        return futimens((int)fi->fh, ts) == 0 ? 0 : -errno;
    return utimensat(racine, relatif(chemin), ts, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}
#endif

static int dl_open(const char* chemin, struct fuse_file_info* fi) {
    const int fd = openat(racine, relatif(chemin), fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int dl_create(const char* chemin, mode_t mode, struct fuse_file_info* fi) {
    const int fd = openat(racine, relatif(chemin), fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    donne_au_demandeur(chemin);
    return 0;
}

static int dl_read(const char* chemin, char* tampon, size_t taille, off_t position,
                   struct fuse_file_info* fi) {
    (void)chemin;
    const ssize_t n = pread((int)fi->fh, tampon, taille, position);
    return n < 0 ? -errno : (int)n;
}

static int dl_write(const char* chemin, const char* tampon, size_t taille, off_t position,
                    struct fuse_file_info* fi) {
    (void)chemin;
    const ssize_t n = pwrite((int)fi->fh, tampon, taille, position);
    return n < 0 ? -errno : (int)n;
}

static int dl_statfs(const char* chemin, struct statvfs* st) {
    (void)chemin;
    return fstatvfs(racine, st) == 0 ? 0 : -errno;
}

static int dl_flush(const char* chemin, struct fuse_file_info* fi) {
    (void)chemin;
    if (reglages.delai_flush) {
        atomic_fetch_add(&nb_flushes, 1);
        attend(reglages.delai_flush);
    }
    /* What a close of the caller's descriptor would do on the mirrored
     * file, its descriptor staying open until the release. */
    const int fd = dup((int)fi->fh);
    if (fd < 0)
        return -errno;
    return close(fd) == 0 ? 0 : -errno;
}

static int dl_release(const char* chemin, struct fuse_file_info* fi) {
    (void)chemin;
    if (reglages.delai_release) {
        atomic_fetch_add(&nb_releases, 1);
        attend(reglages.delai_release);
    }
    close((int)fi->fh);
    return 0;
}

static int dl_fsync(const char* chemin, int donnees_seules, struct fuse_file_info* fi) {
    (void)chemin;
    atomic_fetch_add(&nb_syncs, 1);
    attend(reglages.delai_sync);
    const int r = donnees_seules ? fdatasync((int)fi->fh) : fsync((int)fi->fh);
    return r == 0 ? 0 : -errno;
}

static int dl_fallocate(const char* chemin, int mode, off_t position, off_t taille,
                        struct fuse_file_info* fi) {
    (void)chemin;
    return fallocate((int)fi->fh, mode, position, taille) == 0 ? 0 : -errno;
}

static int dl_setxattr(const char* chemin, const char* nom, const char* valeur, size_t taille,
                       int drapeaux) {
    char p[PATH_MAX];
    const int e = absolu(chemin, p, sizeof p);
    if (e)
        return e;
    return lsetxattr(p, nom, valeur, taille, drapeaux) == 0 ? 0 : -errno;
}

static int dl_getxattr(const char* chemin, const char* nom, char* valeur, size_t taille) {
    char p[PATH_MAX];
    const int e = absolu(chemin, p, sizeof p);
    if (e)
        return e;
    const ssize_t n = lgetxattr(p, nom, valeur, taille);
    return n < 0 ? -errno : (int)n;
}

static int dl_listxattr(const char* chemin, char* liste, size_t taille) {
    char p[PATH_MAX];
    const int e = absolu(chemin, p, sizeof p);
    if (e)
        return e;
    const ssize_t n = llistxattr(p, liste, taille);
    return n < 0 ? -errno : (int)n;
}

static int dl_removexattr(const char* chemin, const char* nom) {
    char p[PATH_MAX];
    const int e = absolu(chemin, p, sizeof p);
    if (e)
        return e;
    return lremovexattr(p, nom) == 0 ? 0 : -errno;
}

/* A folder read: its stream, and where the last entry given was. */
struct dossier {
    DIR* flux;
    struct dirent* entree;
    off_t position;
};

static int dl_opendir(const char* chemin, struct fuse_file_info* fi) {
    struct dossier* d = calloc(1, sizeof *d);
    if (!d)
        return -ENOMEM;
    const int fd = openat(racine, relatif(chemin), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !(d->flux = fdopendir(fd))) {
        const int e = errno;
        if (fd >= 0)
            close(fd);
        free(d);
        return -e;
    }
    fi->fh = (uint64_t)(uintptr_t)d;
    return 0;
}

static struct dossier* dossier_de(struct fuse_file_info* fi) {
    return (struct dossier*)(uintptr_t)fi->fh;
}

#ifdef DISQUE_LENT_FUSE2
static int dl_readdir(const char* chemin, void* tampon, fuse_fill_dir_t remplit, off_t position,
                      struct fuse_file_info* fi)
#else
static int dl_readdir(const char* chemin, void* tampon, fuse_fill_dir_t remplit, off_t position,
                      struct fuse_file_info* fi, enum fuse_readdir_flags drapeaux)
#endif
{
    (void)chemin;
#ifndef DISQUE_LENT_FUSE2
    (void)drapeaux;
#endif
    struct dossier* d = dossier_de(fi);
    if (position != d->position) {
        seekdir(d->flux, position);
        d->entree = NULL;
        d->position = position;
    }
    for (;;) {
        if (!d->entree) {
            d->entree = readdir(d->flux);
            if (!d->entree)
                break;
        }
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = d->entree->d_ino;
        st.st_mode = (mode_t)d->entree->d_type << 12;
        const off_t suivante = telldir(d->flux);
#ifdef DISQUE_LENT_FUSE2
        if (remplit(tampon, d->entree->d_name, &st, suivante))
            break;
#else
        if (remplit(tampon, d->entree->d_name, &st, suivante, 0))
            break;
#endif
        d->entree = NULL;
        d->position = suivante;
    }
    return 0;
}

static int dl_releasedir(const char* chemin, struct fuse_file_info* fi) {
    (void)chemin;
    struct dossier* d = dossier_de(fi);
    closedir(d->flux);
    free(d);
    return 0;
}

static int dl_fsyncdir(const char* chemin, int donnees_seules, struct fuse_file_info* fi) {
    (void)chemin;
    atomic_fetch_add(&nb_syncs, 1);
    attend(reglages.delai_sync);
    const int fd = dirfd(dossier_de(fi)->flux);
    const int r = donnees_seules ? fdatasync(fd) : fsync(fd);
    return r == 0 ? 0 : -errno;
}

#ifdef DISQUE_LENT_FUSE2
static void* dl_init(struct fuse_conn_info* connexion) {
    (void)connexion;
    return NULL;
}
#else
static void* dl_init(struct fuse_conn_info* connexion, struct fuse_config* config) {
    (void)connexion;
    /* The mirrored files' inode numbers, and an unlink that removes a file
     * still open (its descriptor here keeps it), with no hidden file left
     * in its place. */
    config->use_ino = 1;
    config->hard_remove = 1;
    return NULL;
}
#endif

static void dl_destroy(void* donnees) {
    (void)donnees;
    fprintf(stderr, "disque_lent: %lu syncs, %lu flushes, %lu releases delayed\n",
            (unsigned long)atomic_load(&nb_syncs), (unsigned long)atomic_load(&nb_flushes),
            (unsigned long)atomic_load(&nb_releases));
}

static const struct fuse_operations operations = {
    .getattr = dl_getattr,
    .readlink = dl_readlink,
    .mknod = dl_mknod,
    .mkdir = dl_mkdir,
    .unlink = dl_unlink,
    .rmdir = dl_rmdir,
    .symlink = dl_symlink,
    .rename = dl_rename,
    .link = dl_link,
    .chmod = dl_chmod,
    .chown = dl_chown,
    .truncate = dl_truncate,
    .open = dl_open,
    .read = dl_read,
    .write = dl_write,
    .statfs = dl_statfs,
    .flush = dl_flush,
    .release = dl_release,
    .fsync = dl_fsync,
    .setxattr = dl_setxattr,
    .getxattr = dl_getxattr,
    .listxattr = dl_listxattr,
    .removexattr = dl_removexattr,
    .opendir = dl_opendir,
    .readdir = dl_readdir,
    .releasedir = dl_releasedir,
    .fsyncdir = dl_fsyncdir,
    .init = dl_init,
    .destroy = dl_destroy,
    .access = dl_access,
    .create = dl_create,
    .utimens = dl_utimens,
    .fallocate = dl_fallocate,
#ifdef DISQUE_LENT_FUSE2
    .fgetattr = dl_fgetattr,
    .ftruncate = dl_ftruncate,
#endif
};

/* --- Command line ------------------------------------------------------------ */

#define OPTION(t, champ) {t, offsetof(struct reglages, champ), 0}
static const struct fuse_opt options[] = {
    OPTION("delai_sync=%u", delai_sync),
    OPTION("delai_flush=%u", delai_flush),
    OPTION("delai_release=%u", delai_release),
    FUSE_OPT_END,
};

/* The first argument that is no option is the mirrored folder; the mount
 * point and the rest go to libfuse. */
static int argument(void* donnees, const char* arg, int cle, struct fuse_args* args) {
    (void)donnees;
    (void)args;
    if (cle == FUSE_OPT_KEY_NONOPT && !reglages.source) {
        reglages.source = realpath(arg, NULL);
        if (!reglages.source) {
            fprintf(stderr, "disque_lent: %s: %s\n", arg, strerror(errno));
            return -1;
        }
        return 0;
    }
    return 1;
}

int main(int argc, char* argv[]) {
    struct fuse_args args = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&args, &reglages, options, argument) != 0)
        return 1;
    if (!reglages.source) {
        fprintf(stderr,
                "usage: %s SOURCE MOUNTPOINT [-o delai_sync=MS,delai_flush=MS,delai_release=MS] "
                "[-s] [-f] [FUSE options]\n",
                argv[0]);
        return 1;
    }
    racine = open(reglages.source, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (racine < 0) {
        fprintf(stderr, "disque_lent: %s: %s\n", reglages.source, strerror(errno));
        return 1;
    }
#ifdef DISQUE_LENT_FUSE2
    fuse_opt_add_arg(&args, "-ouse_ino,hard_remove");
#endif
    /* The files' own rights apply, as on the mirrored folder. */
    fuse_opt_add_arg(&args, "-odefault_permissions");
    if (geteuid() == 0)
        fuse_opt_add_arg(&args, "-oallow_other");
    umask(0);
    const int r = fuse_main(args.argc, args.argv, &operations, NULL);
    fuse_opt_free_args(&args);
    return r;
}
