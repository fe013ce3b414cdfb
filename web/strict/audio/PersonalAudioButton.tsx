// The countdown widget's button for the user's chosen track: play or pause it by hand while the widget
// counts. Playback never starts by itself and never loops.
import { useCallback, useEffect, useRef, useState } from 'react';

import { AUDIO_SELECTION_KEY, getAudioTrack, readAudioSelection } from './store';

export const FILE_PLAY_FAILED_TEXT = 'تعذر تشغيل الملف؛ جرّب صيغة أخرى.';
export const TRACK_PLAY_FAILED_TEXT = 'تعذر تشغيل المقطع؛ راجع ملفك في الإعدادات.';

interface Player {
  audio: HTMLAudioElement;
  url: string;
}

export default function PersonalAudioButton({ active }: { active: boolean }) {
  const [selection, setSelection] = useState<string | null>(() => readAudioSelection());
  const [playing, setPlaying] = useState(false);
  const [failure, setFailure] = useState('');
  const player = useRef<Player | null>(null);
  const loading = useRef(false);
  const generation = useRef(0);
  const activeNow = useRef(active);

  useEffect(() => {
    const reread = (event: StorageEvent) => {
      if (event.key === null || event.key === AUDIO_SELECTION_KEY) setSelection(readAudioSelection());
    };
    window.addEventListener('storage', reread);
    return () => window.removeEventListener('storage', reread);
  }, []);

  // a new choice (or leaving) stops everything and lets the player go
  useEffect(
    () => () => {
      generation.current += 1;
      const current = player.current;
      player.current = null;
      if (current) {
        current.audio.pause();
        current.audio.onended = null;
        current.audio.onpause = null;
        current.audio.onerror = null;
        current.audio.removeAttribute('src');
        URL.revokeObjectURL(current.url);
      }
      loading.current = false;
      setPlaying(false);
      setFailure('');
    },
    [selection],
  );

  // the countdown ending pauses the track; the loaded player stays for the next countdown
  useEffect(() => {
    activeNow.current = active;
    if (active) return;
    generation.current += 1;
    player.current?.audio.pause();
  }, [active]);

  const press = useCallback(async () => {
    if (!activeNow.current || selection === null || loading.current) return;
    setFailure('');
    const loaded = player.current;
    if (loaded && !loaded.audio.paused) {
      loaded.audio.pause();
      setPlaying(false);
      return;
    }
    const noted = generation.current;
    const givenUp = () => generation.current !== noted || !activeNow.current;
    loading.current = true;
    try {
      if (!player.current) {
        const track = await getAudioTrack(selection);
        if (givenUp()) return;
        if (!track) throw new Error('missing track');
        const url = URL.createObjectURL(track.blob);
        const audio = new Audio(url);
        audio.onended = () => setPlaying(false);
        audio.onpause = () => setPlaying(false);
        audio.onerror = () => {
          setPlaying(false);
          setFailure(FILE_PLAY_FAILED_TEXT);
        };
        player.current = { audio, url };
      }
      if (givenUp()) return;
      const audio = player.current.audio;
      await audio.play();
      if (givenUp()) {
        audio.pause();
        return;
      }
      setPlaying(true);
    } catch {
      setFailure(TRACK_PLAY_FAILED_TEXT);
      setPlaying(false);
    } finally {
      loading.current = false;
    }
  }, [selection]);

  if (selection === null) return null;
  return (
    <button
      type="button"
      className="strict-audio"
      aria-label={playing ? 'إيقاف المقطع مؤقتًا' : 'تشغيل المقطع المختار'}
      title={failure || 'المقطع المختار • تشغيل يدوي'}
      onClick={() => void press()}
    >
      {failure ? '!' : playing ? 'Ⅱ' : '▶'}
    </button>
  );
}
