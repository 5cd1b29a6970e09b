#!/bin/sh
# The test machine's first process: mounts what programs need and the host's
# share, runs the share's job.sh with its output on the serial console, then
# powers the machine off, whatever the job did. The job's results go back to
# the host through the share.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root LANG=C.UTF-8
# The initrd may have mounted some of them already.
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sysfs /sys
mountpoint -q /dev || mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /run
mount -t tmpfs -o mode=1777 tmpfs /tmp
hostname mirandelle-x86
modprobe 9pnet_virtio
mkdir -p /mnt/share
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=1048576 share /mnt/share && [ -f /mnt/share/job.sh ]; then
  (cd /mnt/share && sh ./job.sh) </dev/null >/dev/console 2>&1
  echo "mirandelle-x86: job ended with code $?" >/dev/console
else
  echo "mirandelle-x86: no share with a job.sh" >/dev/console
fi
sync
umount /mnt/share 2>/dev/null
mount -o remount,ro / 2>/dev/null
sync
echo o >/proc/sysrq-trigger
sleep 60
