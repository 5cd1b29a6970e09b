#!/usr/bin/env bash
# Makes the x86 test machine's image once, from Debian's packages alone
# (tools/x86/packages.txt), and keeps it under its key (tools/x86/common.sh):
# a disk with the system and a Wine prefix made by a first boot, and the
# kernel and its initrd beside it. Prints the image's folder. Needs root
# (the tree is made with its owners, then written into the disk as it is),
# mmdebstrap, qemu-system-x86, qemu-utils and the network to Debian's archive.
set -euo pipefail
source "$(dirname "$0")/common.sh"
image="$(x86_image_dir)"
if [ -f "$image/ready" ]; then
  echo "$image"
  exit 0
fi
# The folder's name is this script's only output: every tool's own talk goes
# to the log (mke2fs says it creates the disk's file, even when asked to be quiet).
exec 3>&1 1>&2
say() { echo "x86 image: $*" >&2; }
cannot() { say "cannot make the image: $*"; exit 3; }

[ "$(id -u)" -eq 0 ] || cannot "it needs root (the system's tree is made with its owners)"
for tool in mmdebstrap qemu-system-x86_64 qemu-img mke2fs; do
  command -v "$tool" >/dev/null || cannot "no $tool (apt-get install mmdebstrap qemu-system-x86 qemu-utils e2fsprogs)"
done
cache="$(x86_cache)"
# The tree (about 2.5 GB) and the disk (about 4 GB once Wine's prefix is in it) at once.
free="$(x86_free_gb "$cache")"
[ "$free" -ge 9 ] || cannot "only $free GB free where it is kept ($cache); it needs 9 GB"
# The host's own Debian sources (deb822 or one-line), so that the machine has the same archive.
sources="${MIRANDELLE_X86_SOURCES:-}"
if [ -z "$sources" ]; then
  for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
    if [ -s "$f" ]; then sources="$f"; break; fi
  done
fi
[ -n "$sources" ] || cannot "no Debian sources found (set MIRANDELLE_X86_SOURCES to a sources file)"

mkdir -p "$cache"
work="$(mktemp -d "$cache/making.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mapfile -t packages < <(sed 's/#.*//; s/[[:space:]]//g; /^$/d' "$x86_dir/packages.txt")
include="$(IFS=,; echo "${packages[*]}")"

say "the system's tree from Debian's packages (about 10 minutes)"
start=$SECONDS
# The initrd must find the disk and the share without udev: their modules load from it by name.
mmdebstrap --variant=apt --architectures=amd64,i386 --include="$include" \
  --aptopt='APT::Install-Recommends "false"' \
  --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
  --dpkgopt='path-exclude=/usr/share/locale/*' --dpkgopt='path-include=/usr/share/locale/locale.alias' \
  --customize-hook='printf "%s\n" virtio_pci virtio_blk ext4 9pnet_virtio 9p >>"$1/etc/initramfs-tools/modules"' \
  --customize-hook='chroot "$1" update-initramfs -u -k all' \
  --customize-hook="upload $x86_dir/guest-init.sh /sbin/mirandelle-init" \
  --customize-hook='chmod 755 "$1/sbin/mirandelle-init"' \
  --customize-hook='rm -rf "$1"/var/cache/apt/archives/*.deb "$1"/var/lib/apt/lists/*' \
  bookworm "$work/root" "$sources" </dev/null >&2
cp "$(ls "$work"/root/boot/vmlinuz-* | sort -V | tail -1)" "$work/vmlinuz"
cp "$(ls "$work"/root/boot/initrd.img-* | sort -V | tail -1)" "$work/initrd.img"
say "tree made in $((SECONDS - start)) s; the disk"
# A sparse file: the disk holds only what is written.
mke2fs -q -t ext4 -L mirandelle -d "$work/root" "$work/disk.raw" 12G
rm -rf "$work/root"

# Wine's prefix, made once by a first boot of the machine on the disk itself:
# every later boot starts from it. Wine's first start can say it failed while
# it goes on: the server is waited for, and a second start must succeed.
say "Wine's prefix, made in the machine (a few minutes)"
mkdir "$work/share"
cat >"$work/share/job.sh" <<'JOB'
export WINEPREFIX=/root/.wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "mirandelle-x86: making Wine's prefix"
wine wineboot -i >/tmp/wineboot.log 2>&1
wineserver -w
if wine cmd /c exit >/tmp/wine.log 2>&1 && wineserver -w && [ -f /root/.wine/system.reg ]; then
  echo ok >/mnt/share/prepared
else
  cat /tmp/wineboot.log /tmp/wine.log
fi
JOB
start=$SECONDS
x86_boot "$work" "$work/disk.raw" raw "$work/share" "$work/prepare.log" 1800 || true
if [ ! -f "$work/share/prepared" ]; then
  cat "$work/prepare.log" >&2
  cannot "the machine did not make Wine's prefix (its console is above)"
fi
say "prefix made in $((SECONDS - start)) s"
rm -rf "$work/share"
# The new image replaces every other kept one.
for old in "$cache"/*/; do
  [ -f "$old/ready" ] && rm -rf "$old"
done
touch "$work/ready"
mv "$work" "$image"
trap - EXIT
echo "$image" >&3
