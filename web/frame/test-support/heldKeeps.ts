// The host's keeps of a page's writes held until a test answers them: kept, or refused as a read-only
// folder refuses them.
import type { FakeBridge } from './bridge.fake';

export interface HeldKeeps {
  /** Answers the keeps asked so far; false when none was waiting. */
  answer(): boolean;
}

export function holdKeeps(bridge: FakeBridge, refuse: boolean): HeldKeeps {
  const waiting: (() => void)[] = [];
  bridge.replies.set(
    'keep_stored_value',
    () =>
      new Promise((resolve, reject) =>
        waiting.push(() => (refuse ? reject(new Error('Read-only file system')) : resolve(null))),
      ),
  );
  return {
    answer: () => {
      const answers = waiting.splice(0);
      answers.forEach((answer) => answer());
      return answers.length > 0;
    },
  };
}
