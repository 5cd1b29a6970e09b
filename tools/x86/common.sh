# Sourced by tools/x86/*.sh: where the test machine's image is kept, and how
# the machine boots.
x86_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The image is kept outside the tree, under a name made of what went into it:
# a change to its packages or to the scripts that make it makes a new one.
x86_cache() {
  if [ -n "${MIRANDELLE_X86_CACHE:-}" ]; then
    echo "$MIRANDELLE_X86_CACHE"
  elif [ -n "${XDG_CACHE_HOME:-}" ]; then
    echo "$XDG_CACHE_HOME/mirandelle-x86"
  elif [ "$(id -u)" -eq 0 ]; then
    echo /var/cache/mirandelle-x86
  else
    echo "$HOME/.cache/mirandelle-x86"
  fi
}
x86_key() {
  cat "$x86_dir/packages.txt" "$x86_dir/build-image.sh" "$x86_dir/guest-init.sh" |
    sha256sum | cut -c1-16
}
x86_image_dir() { echo "$(x86_cache)/$(x86_key)"; }

# Free space, in GB, of the file system that holds (or will hold) a folder.
x86_free_gb() {
  local d="$1"
  while [ ! -d "$d" ]; do d="$(dirname "$d")"; done
  df -Pk "$d" | awk 'NR == 2 { print int($4 / 1048576) }'
}

# KVM where the machine offers it, else software emulation (tcg).
x86_accel() {
  if [ -z "${MIRANDELLE_X86_NO_KVM:-}" ] && [ -r /dev/kvm ] && [ -w /dev/kvm ] &&
    grep -qE '^flags.* (vmx|svm)( |$)' /proc/cpuinfo; then
    echo kvm
  else
    echo tcg
  fi
}

# Boots the machine on DISK (raw or qcow2) with SHARE as its 9p share, whose
# job.sh it runs, the serial console written to LOG; ends it after SECONDS.
# The emulator's own niceness is the caller's. Returns 124 on the time limit.
# With SMAP on, this emulator faults on every Wine process: the processor is
# the most it emulates, less that.
#   x86_boot IMAGE_DIR DISK FORMAT SHARE LOG SECONDS
x86_boot() {
  local image="$1" disk="$2" format="$3" share="$4" log="$5" seconds="$6"
  local accel=(-accel tcg,thread=multi)
  [ "$(x86_accel)" = kvm ] && accel=(-accel kvm)
  timeout --kill-after=10 "$seconds" qemu-system-x86_64 \
    -machine q35 "${accel[@]}" -cpu max,-smap \
    -smp "${MIRANDELLE_X86_CPUS:-2}" -m "${MIRANDELLE_X86_MEMORY:-3072}" \
    -nodefaults -display none -vga none -no-reboot -monitor none \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "root=/dev/vda rw quiet console=ttyS0 panic=1 init=/sbin/mirandelle-init" \
    -drive "file=$disk,format=$format,if=virtio,cache=unsafe" \
    -virtfs "local,path=$share,mount_tag=share,security_model=none" \
    -nic none -serial "file:$log" </dev/null
}
