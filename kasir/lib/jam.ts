// The clock the queues keep their waits by. It is the system clock; a test of the pages moves it forward
// (`majukanJam`, reached only through the test hook of the page root) to run a long outage in seconds.
let geser = 0;

export function jam(): number {
  return Date.now() + geser;
}

export function majukanJam(ms: number): void {
  if (Number.isFinite(ms) && ms > 0) geser += ms;
}
